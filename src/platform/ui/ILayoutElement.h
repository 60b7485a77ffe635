#pragma once
// The layout interfaces, implemented by components next to their component base.
//
// The layout pass (LayoutRebuilder) asks elements for their sizes bottom-up, one axis at a time,
// and lets controllers set sizes top-down:
//   CalculateLayoutInputHorizontal (children first) -> SetLayoutHorizontal (parents first)
//   CalculateLayoutInputVertical   (children first) -> SetLayoutVertical   (parents first)
// A size of -1 means "not provided"; LayoutUtility picks, per property, the value of the element
// with the highest layoutPriority (the largest value among equals).
namespace tessary {

class ILayoutElement {
public:
    virtual ~ILayoutElement() = default;
    virtual void CalculateLayoutInputHorizontal() = 0;
    virtual void CalculateLayoutInputVertical() = 0;
    virtual float minWidth() const = 0;
    virtual float preferredWidth() const = 0;
    virtual float flexibleWidth() const = 0;
    virtual float minHeight() const = 0;
    virtual float preferredHeight() const = 0;
    virtual float flexibleHeight() const = 0;
    virtual int layoutPriority() const = 0;
};

class ILayoutController {
public:
    virtual ~ILayoutController() = default;
    virtual void SetLayoutHorizontal() = 0;
    virtual void SetLayoutVertical() = 0;
};

// Controls the rectangles of its children.
class ILayoutGroup : public virtual ILayoutController {};

// Controls its own rectangle (run before the groups of the same object).
class ILayoutSelfController : public virtual ILayoutController {};

// Lets an object opt out of its parent group's layout.
class ILayoutIgnorer {
public:
    virtual ~ILayoutIgnorer() = default;
    virtual bool ignoreLayout() const = 0;
};

}  // namespace tessary
