tessary_module(modules DEPS update boot assets script net sdk ui/text platform/serial platform/ui platform/scene)
