/*
 * Describes the step record and the component that holds the list to the class registry, so both
 * can be filled from data.
 */
#include "ui/effects/FloatingText.h"

#include "platform/reflect/ClassBuilder.h"

namespace tessary {

void FloatingItem::Reflect(ClassBuilder<FloatingItem>& c) {
    c.ValueType().Doc("One timed step of a floating effect: curves over [0, 1] times amplitudes.");
    c.Constructor<>();
    c.Field("ScaleCurve", &FloatingItem::ScaleCurve);
    c.Field("Scaledirection", &FloatingItem::Scaledirection).Doc("scale amplitude");
    c.Field("AlphaTransCurve", &FloatingItem::AlphaTransCurve);
    // Formating2 reads only w of this amplitude; FloatingShow uses all four parts.
    c.Field("Alphadirection", &FloatingItem::Alphadirection).Doc("colour amplitude (r, g, b, a as x, y, z, w)");
    c.Field("PosCurve", &FloatingItem::PosCurve);
    c.Field("Transdirection", &FloatingItem::Transdirection).Doc("position amplitude");
    // Zero or less makes the step last a single physics step, evaluated at the end of its curves.
    c.Field("duration", &FloatingItem::duration).Doc("seconds");
}

void FloatingText::Reflect(ClassBuilder<FloatingText>& c) {
    c.Doc("The step list of FloatingShow and Formating2.");
    c.Field("floatitems", &FloatingText::floatitems).Doc("the steps in playing order");
}

}  // namespace tessary
