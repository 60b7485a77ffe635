#pragma once
// UserEventOffer: the one user event an update operation accepts next. A state that reports a failure
// (or offers the download) names the user event that answers it; the operation takes that event once
// and ignores any other, so two message boxes confirmed one after the other never start two
// downloaders, and an operation never reacts to a retry meant for another one.
//
// The operations hand themselves to their state machine as a UserEventOffer*, through which the
// states make their offers (PatchStateNode::OfferRetry).
#include <optional>
#include <typeindex>
#include <typeinfo>

namespace tessary {

class UserEventOffer {
public:
    virtual ~UserEventOffer() = default;

    void OfferRetry(const std::type_info& userEvent) { offered_ = std::type_index(userEvent); }
    // True, once, when `userEvent` is the offered class (the offer is used up).
    bool TakeOffer(const std::type_info& userEvent) {
        if (offered_ != std::type_index(userEvent)) return false;
        offered_.reset();
        return true;
    }
    bool HasOffer() const { return offered_.has_value(); }

private:
    std::optional<std::type_index> offered_;
};

}  // namespace tessary
