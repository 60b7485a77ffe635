/*
 * Shows parts of a node list according to a number: one entry, a leading run, or a star rank. The
 * rank display first collects the small stars under two plates, then each rank change updates the
 * small stars where needed and swaps the visible band node. It remembers the last rank and band to
 * skip repeated work, and ShowBand relies on the remembered band still being the old one when it
 * runs.
 */
#include "ui/widgets/StarWidgets.h"

#include "platform/log/Log.h"
#include "platform/reflect/ClassBuilder.h"
#include "platform/scene/Transform.h"
#include "ui/widgets/NodeActive.h"

namespace tessary {

void UIElementSelect::SetSelected(int num) {
    // A num at or past the end matches no entry and hides them all, just as a negative one does.
    for (int i = 0; i < ChildCount(); ++i) SetNodeActive(_seletedObj[static_cast<std::size_t>(i)], i == num);
}

void StarExtension::SetChildActive(int num) {
    // With five entries, num 3 shows entries 0 to 2 and hides 3 and 4; zero or less hides all, and
    // a num past the end shows all.
    for (int i = 0; i < ChildCount(); ++i) SetNodeActive(_cacheChildObj[static_cast<std::size_t>(i)], i < num);
}

void UIStarExtension::Init() {
    if (isAwake) return;
    _starNum = 0;
    _starListIndex = -1;
    // On a wrong count isAwake stays false and _lowStarList stays empty, so the next SetStar tries
    // again and logs again if the list is still wrong.
    if (static_cast<int>(_starList.size()) != kStarNodes) {
        Log::Error("星的数量错误");
        return;
    }
    _lowStarList.assign(2, {});
    const int counts[2] = {5, 4};
    for (std::size_t g = 0; g < 2; ++g) {
        SceneObject* plate = _starList[g].TryGet();
        if (!plate) continue;
        Transform* t = plate->transform();
        // A plate with fewer children than expected gives a shorter group, and later children are
        // not controlled here.
        for (int i = 0; i < counts[g] && i < t->childCount(); ++i) {
            _lowStarList[g].push_back(t->GetChild(i)->sceneObject()->GetHandle());
        }
    }
    isAwake = true;
}

// Hides the remembered band and shows the new one. Callers store _starListIndex only afterwards;
// storing it first would make the comparison below return early and leave the old band visible.
void UIStarExtension::ShowBand(int index) {
    if (index == _starListIndex) return;
    const int count = static_cast<int>(_starList.size());
    if (_starListIndex >= 0 && _starListIndex < count) {
        SetNodeActive(_starList[static_cast<std::size_t>(_starListIndex)], false);
    }
    // An index past the list shows nothing: rank 14 gives index 6, so the old band is hidden and
    // no node replaces it.
    if (index >= 0 && index < count) SetNodeActive(_starList[static_cast<std::size_t>(index)], true);
}

void UIStarExtension::SetSmallStars(std::size_t group, int shown) {
    const std::vector<Handle<SceneObject>>& stars = _lowStarList[group];
    for (int i = 0; i < static_cast<int>(stars.size()); ++i) {
        SetNodeActive(stars[static_cast<std::size_t>(i)], i <= shown - 1);
    }
}

void UIStarExtension::SetStar(int star) {
    // Covers a call that arrives before Awake has collected the small stars.
    if (_lowStarList.empty()) Init();
    if (!isAwake) return;  // a wrong star list does nothing
    if (star <= 5) {
        if (star != _starNum) SetSmallStars(0, star);
        _starNum = star;
        ShowBand(0);
        _starListIndex = 0;
    } else if (star <= 9) {
        // Same test as star != _starNum. Rank 7 shows two of the four stars on plate 1, and coming
        // back to it from another band differs from the stored rank, so the stars are set again.
        if (star - 5 != _starNum - 5) SetSmallStars(1, star - 5);
        _starNum = star;
        ShowBand(1);
        _starListIndex = 1;
    } else {
        SetHighAndEqual10(star);
    }
}

void UIStarExtension::SetHighAndEqual10(int star) {
    if (!isAwake) return;
    _starNum = star;
    // Ranks 10 to 13 map to indices 2 to 5. Expects a rank of 10 or more, since the small stars
    // are updated only in SetStar.
    ShowBand(star - 8);
    _starListIndex = star - 8;
}

void UIElementSelect::Reflect(ClassBuilder<UIElementSelect>& c) {
    c.Doc("Shows one of its nodes.");
    c.Field("_seletedObj", &UIElementSelect::_seletedObj).Doc("the entries");
    c.Field("tb", &UIElementSelect::tb, kUsageScript).Doc("a table slot for the scripts");
    c.Method("SetSelected", &UIElementSelect::SetSelected).Args({"num"}).Doc("show entry num only");
    c.Property("ChildCount", &UIElementSelect::ChildCount);
}

void StarExtension::Reflect(ClassBuilder<StarExtension>& c) {
    c.Doc("Shows the first n of its nodes.");
    c.Field("_cacheChildObj", &StarExtension::_cacheChildObj).Doc("the entries");
    c.Method("SetChildActive", &StarExtension::SetChildActive).Args({"num"}).Doc("show the first num entries");
    c.Method("SetActive", &StarExtension::SetActive).Args({"active"}).Doc("show or hide the whole node");
    c.Property("ChildCount", &StarExtension::ChildCount);
}

void UIStarExtension::Reflect(ClassBuilder<UIStarExtension>& c) {
    c.Doc("A star rank: 1-5 and 6-9 small stars on two plates, 10-13 one node per rank.");
    c.Field("_starList", &UIStarExtension::_starList).Doc("exactly 6 nodes");
    c.Field("_starNum", &UIStarExtension::_starNum, kUsageScript);
    c.Field("_starListIndex", &UIStarExtension::_starListIndex, kUsageScript);
    c.Field("isAwake", &UIStarExtension::isAwake, kUsageScript);
    c.Method("SetStar", &UIStarExtension::SetStar).Args({"star"});
    c.Method("SetHighAndEqual10", &UIStarExtension::SetHighAndEqual10).Args({"star"});
}

}  // namespace tessary
