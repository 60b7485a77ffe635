/*
 * Describes the render classes, value types and enums to the ClassRegistry so that scripts can use
 * them by name. RegisterRenderClasses is the entry point and does its work once: scene classes
 * first, then values and enums, shared objects, static settings and finally the components. Each
 * class registration hands a ClassBuilder to a function or lambda that binds script names to C++
 * accessors; a property given no setter can only be read. Component properties marked kCloned are
 * copied by Instantiate, while state that needs more than a getter and a setter is left to the
 * class's own CopyFrom.
 */
#include "platform/render/RenderRegistration.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/math/Bounds.h"
#include "platform/math/Ray.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Projector.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/Renderer.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/Texture.h"

namespace tessary {
namespace {

// Binds Ray and Bounds as value types, then the enums. Each enum name is paired with the C++
// enumerator itself and not with a number, so reordering an enum cannot put these tables out of
// step; a new enumerator has no script name here until a line is added for it.
void RegisterValuesAndEnums() {
    ClassRegistry& r = ClassRegistry::Instance();
    r.Register<Ray>("Ray", [](ClassBuilder<Ray>& c) {
        c.ValueType().Doc("A half-line: origin and normalised direction.");
        c.Constructor<>();
        c.Constructor<Vector3, Vector3>().Args({"origin", "direction"});
        c.Property("origin", &Ray::origin, &Ray::SetOrigin);
        // Bound through accessors and not as a Field, which lets the setter keep the rule in the
        // Doc text that the direction is normalised. By that rule (0, 3, 4) is held as (0, 0.6,
        // 0.8), and a distance given to GetPoint is then in world units.
        c.Property("direction", &Ray::direction, &Ray::SetDirection);
        c.Method("GetPoint", &Ray::GetPoint).Args({"distance"});
        c.ArithmeticOperators();
    });
    r.Register<Bounds>("Bounds", [](ClassBuilder<Bounds>& c) {
        c.ValueType().Doc("An axis-aligned box: center and extents (half the size).");
        c.Constructor<>();
        // The constructor takes the full size, while the extents field is half of it: size (2, 4,
        // 6) around center (0, 0, 0) means extents (1, 2, 3), so min is (-1, -2, -3) and max is
        // (1, 2, 3).
        c.Constructor<Vector3, Vector3>().Args({"center", "size"});
        c.Field("center", &Bounds::center);
        c.Field("extents", &Bounds::extents);
        c.Property("size", &Bounds::size, &Bounds::SetSize);
        c.Property("min", &Bounds::min, &Bounds::SetMin);
        c.Property("max", &Bounds::max, &Bounds::SetMax);
        c.Method("Contains", &Bounds::Contains).Args({"point"});
        c.Method("Intersects", &Bounds::Intersects).Args({"bounds"});
        c.Method("ClosestPoint", &Bounds::ClosestPoint).Args({"point"});
    });
    r.Enum<CameraClearFlags>("CameraClearFlags")
        .Value("Skybox", CameraClearFlags::Skybox)
        .Value("SolidColor", CameraClearFlags::SolidColor)
        .Value("Depth", CameraClearFlags::Depth)
        .Value("Nothing", CameraClearFlags::Nothing);
    r.Enum<FilterMode>("FilterMode")
        .Value("Point", FilterMode::Point)
        .Value("Bilinear", FilterMode::Bilinear)
        .Value("Trilinear", FilterMode::Trilinear);
    r.Enum<TextureWrapMode>("TextureWrapMode")
        .Value("Repeat", TextureWrapMode::Repeat)
        .Value("Clamp", TextureWrapMode::Clamp)
        .Value("Mirror", TextureWrapMode::Mirror)
        .Value("MirrorOnce", TextureWrapMode::MirrorOnce);
    r.Enum<TextureFormat>("TextureFormat")
        .Value("Alpha8", TextureFormat::Alpha8)
        .Value("RGB24", TextureFormat::RGB24)
        .Value("RGBA32", TextureFormat::RGBA32)
        .Value("ARGB32", TextureFormat::ARGB32)
        .Value("RGB565", TextureFormat::RGB565)
        .Value("R8", TextureFormat::R8);
    r.Enum<RenderTextureFormat>("RenderTextureFormat")
        .Value("ARGB32", RenderTextureFormat::ARGB32)
        .Value("Depth", RenderTextureFormat::Depth)
        .Value("ARGBHalf", RenderTextureFormat::ARGBHalf)
        .Value("Shadowmap", RenderTextureFormat::Shadowmap)
        .Value("RGB565", RenderTextureFormat::RGB565)
        .Value("ARGB4444", RenderTextureFormat::ARGB4444)
        .Value("ARGB1555", RenderTextureFormat::ARGB1555)
        .Value("Default", RenderTextureFormat::Default)
        .Value("ARGB2101010", RenderTextureFormat::ARGB2101010)
        .Value("DefaultHDR", RenderTextureFormat::DefaultHDR)
        .Value("ARGBFloat", RenderTextureFormat::ARGBFloat)
        .Value("RGFloat", RenderTextureFormat::RGFloat)
        .Value("RGHalf", RenderTextureFormat::RGHalf)
        .Value("RFloat", RenderTextureFormat::RFloat)
        .Value("RHalf", RenderTextureFormat::RHalf)
        .Value("R8", RenderTextureFormat::R8);
    r.Enum<RenderTextureReadWrite>("RenderTextureReadWrite")
        .Value("Default", RenderTextureReadWrite::Default)
        .Value("Linear", RenderTextureReadWrite::Linear)
        .Value("sRGB", RenderTextureReadWrite::sRGB);
    r.Enum<FogMode>("FogMode")
        .Value("Linear", FogMode::Linear)
        .Value("Exponential", FogMode::Exponential)
        .Value("ExponentialSquared", FogMode::ExponentialSquared);
    r.Enum<AmbientMode>("AmbientMode")
        .Value("Skybox", AmbientMode::Skybox)
        .Value("Trilight", AmbientMode::Trilight)
        .Value("Flat", AmbientMode::Flat)
        .Value("Custom", AmbientMode::Custom);
    r.Enum<SpriteDrawMode>("SpriteDrawMode")
        .Value("Simple", SpriteDrawMode::Simple)
        .Value("Sliced", SpriteDrawMode::Sliced)
        .Value("Tiled", SpriteDrawMode::Tiled);
}

// Shared objects: scripts hold them through std::shared_ptr, so a texture a script keeps stays
// alive after the sprite or material that handed it out is gone.
void RegisterSharedObjects() {
    ClassRegistry& r = ClassRegistry::Instance();
    // Texture is registered ahead of Texture2D and RenderTexture, which both name it as their
    // Base. It gets no constructor, so scripts create one of the two derived kinds or receive a
    // texture from another object.
    r.Register<Texture>("Texture", [](ClassBuilder<Texture>& c) {
        c.Doc("The base of textures: name, size and sampling settings.");
        c.Property("name", &Texture::name, &Texture::SetName);
        c.Property("width", &Texture::width);
        c.Property("height", &Texture::height);
        c.Property("filterMode", &Texture::filterMode, &Texture::SetFilterMode);
        c.Property("wrapMode", &Texture::wrapMode, &Texture::SetWrapMode);
        c.Property("anisoLevel", &Texture::anisoLevel, &Texture::SetAnisoLevel);
        c.Method("GetInstanceID", &Texture::GetInstanceID);
    });
    r.Register<Texture2D>("Texture2D", [](ClassBuilder<Texture2D>& c) {
        c.Base<Texture>().Doc("A texture with CPU-side pixels.");
        c.Constructor<int, int>().Args({"width", "height"});
        // Default arguments of a C++ constructor are not part of this type list, so each argument
        // count needs its own entry: two or four arguments here, with no form for three.
        c.Constructor<int, int, TextureFormat, bool>().Args({"width", "height", "format", "mipChain"});
        c.Property("format", &Texture2D::format);
        c.Property("mipmapCount", &Texture2D::mipmapCount);
        c.Method("GetPixel", &Texture2D::GetPixel).Args({"x", "y"});
        c.Method("SetPixel", &Texture2D::SetPixel).Args({"x", "y", "color"});
        c.Method("Apply", &Texture2D::Apply);
        c.Method("Reinitialize", &Texture2D::Reinitialize).Args({"width", "height"});
        c.StaticProperty("whiteTexture", &Texture2D::whiteTexture);
    });
    r.Register<RenderTexture>("RenderTexture", [](ClassBuilder<RenderTexture>& c) {
        c.Base<Texture>().Doc("A texture cameras and image effects draw into.");
        c.Constructor<int, int, int>().Args({"width", "height", "depth"});
        c.Constructor<int, int, int, RenderTextureFormat>().Args({"width", "height", "depth", "format"});
        // Depth, format and readWrite have no setter. Scripts choose depth and format when they
        // construct the texture, while antiAliasing can still be assigned afterwards.
        c.Property("depth", &RenderTexture::depth);
        c.Property("format", &RenderTexture::format);
        c.Property("readWrite", &RenderTexture::readWrite);
        c.Property("antiAliasing", &RenderTexture::antiAliasing, &RenderTexture::SetAntiAliasing);
        c.Property("isTemporary", &RenderTexture::isTemporary);
        c.Method("Create", &RenderTexture::Create);
        c.Method("Release", &RenderTexture::Release);
        c.Method("IsCreated", &RenderTexture::IsCreated);
        // A function pointer does not carry default arguments, so each script overload is a small
        // lambda with a fixed parameter list. The unary plus turns the captureless lambda into a
        // plain function pointer, from which the builder can deduce the signature. Both entries
        // share the name GetTemporary and differ in their argument count, two here and three
        // below.
        c.StaticMethod(
             "GetTemporary",
             +[](int width, int height) { return RenderTexture::GetTemporary(width, height); })
            .Args({"width", "height"});
        c.StaticMethod(
             "GetTemporary", +[](int width, int height,
                                 int depth) { return RenderTexture::GetTemporary(width, height, depth); })
            .Args({"width", "height", "depthBuffer"});
        // The shared_ptr is taken by value, so the texture stays alive until ReleaseTemporary has
        // returned, whatever happens to other references meanwhile.
        c.StaticMethod(
             "ReleaseTemporary",
             +[](std::shared_ptr<RenderTexture> texture) { RenderTexture::ReleaseTemporary(texture); })
            .Args({"texture"});
        c.StaticMethod("ReleaseUnusedTemporaries", &RenderTexture::ReleaseUnusedTemporaries);
    });
    r.Register<Sprite>("Sprite", [](ClassBuilder<Sprite>& c) {
        c.Doc("A rectangle of a texture with a pivot and borders.");
        c.Property("name", &Sprite::name, &Sprite::SetName);
        c.Property("texture", &Sprite::sharedTexture);
        c.Property("rect", &Sprite::rect);
        c.Property("textureRect", &Sprite::textureRect);
        c.Property("pivot", &Sprite::pivot);
        c.Property("pixelsPerUnit", &Sprite::pixelsPerUnit);
        c.Property("border", &Sprite::border);
        c.Property("bounds", &Sprite::bounds);
        // The three Create entries form one overload set with two, three and four arguments; pivot
        // and pixelsPerUnit are left to the C++ side when a script omits them. The texture pointer
        // is moved on, so the reference made for the call is handed over instead of being counted
        // again. A new optional parameter needs another entry with its own Args list.
        c.StaticMethod(
             "Create", +[](std::shared_ptr<Texture2D> texture,
                           const Rect& rect) { return Sprite::Create(std::move(texture), rect); })
            .Args({"texture", "rect"});
        c.StaticMethod(
             "Create", +[](std::shared_ptr<Texture2D> texture, const Rect& rect,
                           const Vector2& pivot) { return Sprite::Create(std::move(texture), rect, pivot); })
            .Args({"texture", "rect", "pivot"});
        c.StaticMethod(
             "Create",
             +[](std::shared_ptr<Texture2D> texture, const Rect& rect, const Vector2& pivot,
                 float pixelsPerUnit) {
                 return Sprite::Create(std::move(texture), rect, pivot, pixelsPerUnit);
             })
            .Args({"texture", "rect", "pivot", "pixelsPerUnit"});
    });
    r.Register<Material>("Material", [](ClassBuilder<Material>& c) {
        c.Doc("A shader with its property values and keywords.");
        c.Constructor<std::string>().Args({"shaderName"});
        c.Property("name", &Material::name, &Material::SetName);
        c.Property("renderQueue", &Material::renderQueue, &Material::SetRenderQueue);
        // Material::SetColor is overloaded: this one takes just the color, the other takes a
        // property name first and is bound as a method below. The cast picks the one-argument
        // form; without it the address would be ambiguous and the template could not deduce a
        // type.
        c.Property("color", &Material::color,
                   static_cast<void (Material::*)(const Color&)>(&Material::SetColor));
        c.Property("mainTexture", &Material::mainTexture, &Material::SetMainTexture);
        c.Property("mainTextureOffset", &Material::mainTextureOffset, &Material::SetMainTextureOffset);
        c.Property("mainTextureScale", &Material::mainTextureScale, &Material::SetMainTextureScale);
        c.Field("enableInstancing", &Material::enableInstancing);
        // These methods are free functions whose first parameter is the material itself, so Args
        // names only what a script passes: SetFloat has three C++ parameters and two names.
        // Setters take Material& and getters const Material&. The wrappers also fix one signature
        // for each script name, whatever overloads the C++ method has.
        c.Method(
             "SetFloat", +[](Material& m, const std::string& name, float value) { m.SetFloat(name, value); })
            .Args({"name", "value"});
        c.Method(
             "GetFloat", +[](const Material& m, const std::string& name) { return m.GetFloat(name); })
            .Args({"name"});
        c.Method(
             "SetInt", +[](Material& m, const std::string& name, int value) { m.SetInt(name, value); })
            .Args({"name", "value"});
        c.Method(
             "GetInt", +[](const Material& m, const std::string& name) { return m.GetInt(name); })
            .Args({"name"});
        c.Method(
             "SetColor",
             +[](Material& m, const std::string& name, const Color& value) { m.SetColor(name, value); })
            .Args({"name", "value"});
        c.Method(
             "GetColor", +[](const Material& m, const std::string& name) { return m.GetColor(name); })
            .Args({"name"});
        c.Method(
             "SetVector",
             +[](Material& m, const std::string& name, const Vector4& value) { m.SetVector(name, value); })
            .Args({"name", "value"});
        c.Method(
             "GetVector", +[](const Material& m, const std::string& name) { return m.GetVector(name); })
            .Args({"name"});
        // The texture arrives as its own shared_ptr and is moved into the call, so the material
        // can keep it without a further count. The parameter type is the base Texture, so a
        // Texture2D or a RenderTexture fits as well.
        c.Method(
             "SetTexture", +[](Material& m, const std::string& name,
                               std::shared_ptr<Texture> value) { m.SetTexture(name, std::move(value)); })
            .Args({"name", "value"});
        c.Method(
             "GetTexture", +[](const Material& m, const std::string& name) { return m.GetTexture(name); })
            .Args({"name"});
        c.Method(
             "HasProperty", +[](const Material& m, const std::string& name) { return m.HasProperty(name); })
            .Args({"name"});
        c.Method(
             "EnableKeyword", +[](Material& m, const std::string& keyword) { m.EnableKeyword(keyword); })
            .Args({"keyword"});
        c.Method(
             "DisableKeyword", +[](Material& m, const std::string& keyword) { m.DisableKeyword(keyword); })
            .Args({"keyword"});
        c.Method(
             "IsKeywordEnabled",
             +[](const Material& m, const std::string& keyword) { return m.IsKeywordEnabled(keyword); })
            .Args({"keyword"});
        c.Property("shaderKeywords", &Material::shaderKeywords, &Material::SetShaderKeywords);
        c.Method("CopyPropertiesFromMaterial", &Material::CopyPropertiesFromMaterial).Args({"source"});
    });
    r.Register<Mesh>("Mesh", [](ClassBuilder<Mesh>& c) {
        c.Doc("Vertex streams and triangle lists.");
        c.Constructor<>();
        c.Property("name", &Mesh::name, &Mesh::SetName);
        c.Property("vertexCount", &Mesh::vertexCount);
        // The list is replaced as a whole through SetVertices and not element by element, because
        // a changed vertex count also affects the other streams and the triangles. The triangle
        // lists and remaining streams are not bound here, so a script that assigns fewer vertices
        // than the triangles use loses those triangles and cannot set them again through this
        // class.
        c.Property("vertices", &Mesh::vertices, &Mesh::SetVertices);
    });
}

// RenderSettings is bound through static properties alone and gets no constructor, so scripts read
// and write the settings on the class name and never hold an object of it.
void RegisterStatics() {
    ClassRegistry::Instance().Register<RenderSettings>("RenderSettings", [](ClassBuilder<RenderSettings>& c) {
        c.Doc("Scene-wide fog and ambient light.");
        c.StaticProperty("fog", &RenderSettings::fog, &RenderSettings::SetFog);
        c.StaticProperty("fogColor", &RenderSettings::fogColor, &RenderSettings::SetFogColor);
        c.StaticProperty("fogMode", &RenderSettings::fogMode, &RenderSettings::SetFogMode);
        c.StaticProperty("fogDensity", &RenderSettings::fogDensity, &RenderSettings::SetFogDensity);
        c.StaticProperty("fogStartDistance", &RenderSettings::fogStartDistance,
                         &RenderSettings::SetFogStartDistance);
        c.StaticProperty("fogEndDistance", &RenderSettings::fogEndDistance,
                         &RenderSettings::SetFogEndDistance);
        c.StaticProperty("ambientLight", &RenderSettings::ambientLight, &RenderSettings::SetAmbientLight);
        // It has a getter of its own but shares SetAmbientLight with ambientLight, so assigning
        // either name runs the same code.
        c.StaticProperty("ambientSkyColor", &RenderSettings::ambientSkyColor,
                         &RenderSettings::SetAmbientLight);
        c.StaticProperty("ambientMode", &RenderSettings::ambientMode, &RenderSettings::SetAmbientMode);
        c.StaticProperty("ambientIntensity", &RenderSettings::ambientIntensity,
                         &RenderSettings::SetAmbientIntensity);
        c.StaticProperty("skybox", &RenderSettings::skybox, &RenderSettings::SetSkybox);
    });
}

// Script-visible properties that Instantiate copies and scene files do not hold.
constexpr std::uint32_t kCloned = kUsageScript | kUsageClone;

// Binds the camera. Properties marked kCloned are carried over to a copy by Instantiate; those
// without Usage keep the builder's default and need another route if a copy must have them, as
// aspect does. When adding a stored setting, decide which of the two it needs, or copies will
// silently fall back to the default value.
void ReflectCamera(ClassBuilder<Camera>& c) {
    c.Doc("A view into the world with an exact projection.");
    c.StaticProperty("main", &Camera::main);
    c.StaticProperty("allCameras", &Camera::allCameras);
    c.StaticProperty("allCamerasCount", &Camera::allCamerasCount);
    c.Property("orthographic", &Camera::orthographic, &Camera::SetOrthographic).Usage(kCloned);
    c.Property("orthographicSize", &Camera::orthographicSize, &Camera::SetOrthographicSize).Usage(kCloned);
    c.Property("fieldOfView", &Camera::fieldOfView, &Camera::SetFieldOfView).Usage(kCloned);
    c.Property("nearClipPlane", &Camera::nearClipPlane, &Camera::SetNearClipPlane).Usage(kCloned);
    c.Property("farClipPlane", &Camera::farClipPlane, &Camera::SetFarClipPlane).Usage(kCloned);
    // Computed unless set: Camera::CopyFrom copies whether it was set.
    c.Property("aspect", &Camera::aspect, &Camera::SetAspect);
    c.Method("ResetAspect", &Camera::ResetAspect);
    c.Property("rect", &Camera::rect, &Camera::SetRect).Usage(kCloned);
    // Only rect carries the clone flag, so the viewport is marked for copying once, in one form,
    // and not a second time in pixels.
    c.Property("pixelRect", &Camera::pixelRect, &Camera::SetPixelRect);
    c.Property("pixelWidth", &Camera::pixelWidth);
    c.Property("pixelHeight", &Camera::pixelHeight);
    c.Property("depth", &Camera::depth, &Camera::SetDepth).Usage(kCloned);
    c.Property("cullingMask", &Camera::cullingMask, &Camera::SetCullingMask).Usage(kCloned);
    c.Property("clearFlags", &Camera::clearFlags, &Camera::SetClearFlags).Usage(kCloned);
    c.Property("backgroundColor", &Camera::backgroundColor, &Camera::SetBackgroundColor).Usage(kCloned);
    c.Property("targetTexture", &Camera::sharedTargetTexture, &Camera::SetTargetTexture).Usage(kCloned);
    c.Method("ResetProjectionMatrix", &Camera::ResetProjectionMatrix);
    c.Method("WorldToViewportPoint", &Camera::WorldToViewportPoint).Args({"position"});
    c.Method("ViewportToWorldPoint", &Camera::ViewportToWorldPoint).Args({"position"});
    c.Method("WorldToScreenPoint", &Camera::WorldToScreenPoint).Args({"position"});
    c.Method("ScreenToWorldPoint", &Camera::ScreenToWorldPoint).Args({"position"});
    c.Method("ScreenToViewportPoint", &Camera::ScreenToViewportPoint).Args({"position"});
    c.Method("ViewportToScreenPoint", &Camera::ViewportToScreenPoint).Args({"position"});
    c.Method("ViewportPointToRay", &Camera::ViewportPointToRay).Args({"position"});
    // ScreenPointToRay is overloaded, and the cast selects the const version that takes a Vector3;
    // the bare address would not compile here.
    c.Method("ScreenPointToRay",
             static_cast<Ray (Camera::*)(const Vector3&) const>(&Camera::ScreenPointToRay))
        .Args({"position"});
    c.Method("Render", &Camera::Render);
}

// Binds what all renderers have in common. It is registered for Renderer itself, so the derived
// renderers list only their own additions.
void ReflectRenderer(ClassBuilder<Renderer>& c) {
    c.Doc("The base of components that draw something.");
    c.Property("enabled", &Renderer::enabled, &Renderer::SetEnabled).Usage(kCloned);
    c.Property("isVisible", &Renderer::isVisible);
    // This single-material view has no clone flag; the whole list in sharedMaterials has it, so a
    // renderer with several materials is copied complete.
    c.Property("sharedMaterial", &Renderer::sharedMaterialPtr, &Renderer::SetSharedMaterial);
    // Copies share the assigned materials (also this renderer's own instances) until they make theirs.
    c.Property("sharedMaterials", &Renderer::sharedMaterials, &Renderer::SetSharedMaterials).Usage(kCloned);
    // Reading material makes this renderer's own copy first, as the C++ accessor does.
    c.Property(
        "material",
        +[](const Renderer& r) -> std::shared_ptr<Material> {
            // The builder passes getters a const object, yet material() may have to create and
            // store the copy, hence the cast. So reading this property can change the renderer;
            // use sharedMaterial to look without that effect.
            auto& self = const_cast<Renderer&>(r);
            // This call must come before sharedMaterialPtr() below: it puts the renderer's own
            // copy in place, and the pointer fetched afterwards refers to that copy. Fetched
            // first, it would still be the shared asset, and a script's edits would reach other
            // users of it. Without a material the script gets null.
            if (!self.material()) return nullptr;
            return self.sharedMaterialPtr();
        },
        &Renderer::SetMaterial);
    c.Property("sortingOrder", &Renderer::sortingOrder, &Renderer::SetSortingOrder).Usage(kCloned);
    c.Property("sortingLayerName", &Renderer::sortingLayerName, &Renderer::SetSortingLayerName)
        .Usage(kCloned);
    // Both shadow switches are plain data members bound as fields, so a write from a script runs
    // no setter code.
    c.Field("receiveShadows", &Renderer::receiveShadows);
    c.Field("castShadows", &Renderer::castShadows);
    c.Property("isPartOfStaticBatch", &Renderer::isPartOfStaticBatch);
    c.Property("bounds", &Renderer::bounds);
    c.Method("HasPropertyBlock", &Renderer::HasPropertyBlock);
}

void ReflectSpriteRenderer(ClassBuilder<SpriteRenderer>& c) {
    c.Doc("Draws a sprite in the scene.");
    c.Property("sprite", &SpriteRenderer::sharedSprite, &SpriteRenderer::SetSprite).Usage(kCloned);
    c.Property("color", &SpriteRenderer::color, &SpriteRenderer::SetColor).Usage(kCloned);
    c.Property("flipX", &SpriteRenderer::flipX, &SpriteRenderer::SetFlipX).Usage(kCloned);
    c.Property("flipY", &SpriteRenderer::flipY, &SpriteRenderer::SetFlipY).Usage(kCloned);
    // Scripts name this value through the SpriteDrawMode enum registered earlier: Simple, Sliced
    // or Tiled.
    c.Property("drawMode", &SpriteRenderer::drawMode, &SpriteRenderer::SetDrawMode).Usage(kCloned);
    // Follows the sprite in Simple mode: SpriteRenderer::CopyFrom copies the stored size.
    c.Property("size", &SpriteRenderer::size, &SpriteRenderer::SetSize);
}

// Binds both views of the filter's mesh. Assigning sharedMesh clears owned_, so the next read of
// mesh makes a copy; assigning mesh sets owned_, so the next read returns the very object
// assigned.
void ReflectMeshFilter(ClassBuilder<MeshFilter>& c) {
    c.Doc("Hands a mesh to the mesh renderer on the same object.");
    // A copy shares the mesh (also this filter's own one) until it makes its own.
    c.Property("sharedMesh", &MeshFilter::sharedMeshPtr, &MeshFilter::SetSharedMesh).Usage(kCloned);
    // Reading mesh makes this filter's own copy first, as the C++ accessor does.
    c.Property(
        "mesh",
        +[](const MeshFilter& f) -> std::shared_ptr<Mesh> {
            // Called for its effect, with the raw pointer ignored. With a shared mesh named
            // "Rock", the first read stores a copy named "Rock Instance" and sets owned_; a second
            // read finds owned_ set and copies nothing. With no mesh an empty one is created, so
            // unlike a renderer's material this property does not read as null.
            const_cast<MeshFilter&>(f).mesh();
            // Returns the owning pointer and not the raw one, so a mesh kept by a script outlives
            // a later SetSharedMesh or the filter itself.
            return f.sharedMeshPtr();
        },
        &MeshFilter::SetMesh);
}

// The projection settings are public data members and are bound directly; only the material is
// private and goes through its accessors. Projector::CopyFrom lists the same members by hand, so a
// new setting has to be added in both places.
void ReflectProjector(ClassBuilder<Projector>& c) {
    c.Doc("Projects a material onto the scene through a frustum.");
    c.Field("nearClipPlane", &Projector::nearClipPlane);
    c.Field("farClipPlane", &Projector::farClipPlane);
    c.Field("fieldOfView", &Projector::fieldOfView);
    c.Field("aspectRatio", &Projector::aspectRatio);
    c.Field("orthographic", &Projector::orthographic);
    c.Field("orthographicSize", &Projector::orthographicSize);
    c.Field("ignoreLayers", &Projector::ignoreLayers).Doc("layers not projected onto");
    // The getter returns the stored pointer as it is. Reading it makes no copy, unlike a
    // renderer's material, so edits to it reach everyone who holds that Material.
    c.Property("material", &Projector::sharedMaterial, &Projector::SetMaterial).Usage(kCloned);
}

}  // namespace

// Can be called repeatedly: the static flag lets the first call through and turns later ones into
// no-ops, so no class is registered twice from here.
void RegisterRenderClasses() {
    static bool registered = false;
    if (registered) return;
    // Set before the work starts, so a call that comes back here during registration returns at
    // once and does not recurse.
    registered = true;
    // Comes first because the components below build on scene classes: MeshFilter derives from
    // Component and Projector from Behaviour.
    RegisterSceneClasses();
    RegisterValuesAndEnums();
    RegisterSharedObjects();
    RegisterStatics();
    RegisterComponentWith<Camera>(&ReflectCamera);
    // Registered before MeshRenderer, which derives from it; keep a base ahead of its derived
    // classes when adding one.
    RegisterComponentWith<Renderer>(&ReflectRenderer);
    // The empty function is deliberate in effect: MeshRenderer adds only localBounds(), which is
    // not exposed, yet the class still has to be registered to be known by name.
    RegisterComponentWith<MeshRenderer>([](ClassBuilder<MeshRenderer>&) {});
    RegisterComponentWith<SpriteRenderer>(&ReflectSpriteRenderer);
    RegisterComponentWith<MeshFilter>(&ReflectMeshFilter);
    RegisterComponentWith<Projector>(&ReflectProjector);
}

}  // namespace tessary
