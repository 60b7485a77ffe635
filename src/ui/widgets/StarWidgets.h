#pragma once
// Selection and star displays.
//   UIElementSelect  shows entry num of its nodes only (a negative num hides all).
//   StarExtension    shows the first num of its nodes.
//   UIStarExtension  shows a star rank in three bands: 1-5 small stars on plate 0, 6-9 small stars
//                    on plate 1, and from 10 one dedicated node per rank (_starList[2..5] for
//                    10..13; higher ranks show none).
#include <vector>

#include "platform/scene/Behaviour.h"
#include "platform/scene/Handle.h"
#include "platform/script/LuaTable.h"

namespace tessary {

class UIElementSelect : public Behaviour {
    TESSARY_COMPONENT(UIElementSelect, Behaviour)

public:
    static void Reflect(ClassBuilder<UIElementSelect>& c);
    void SetSelected(int num);
    int ChildCount() const { return static_cast<int>(_seletedObj.size()); }

    std::vector<Handle<SceneObject>> _seletedObj;
    LuaTable tb;  // a slot the scripts read and write
};

class StarExtension : public Behaviour {
    TESSARY_COMPONENT(StarExtension, Behaviour)

public:
    static void Reflect(ClassBuilder<StarExtension>& c);
    void SetChildActive(int num);
    void SetActive(bool active) { sceneObject()->SetActive(active); }
    int ChildCount() const { return static_cast<int>(_cacheChildObj.size()); }

    std::vector<Handle<SceneObject>> _cacheChildObj;
};

class UIStarExtension : public Behaviour {
    TESSARY_COMPONENT(UIStarExtension, Behaviour)

public:
    static constexpr int kStarNodes = 6;

    static void Reflect(ClassBuilder<UIStarExtension>& c);
    void SetStar(int star);
    void SetHighAndEqual10(int star);

    // 0: plate of five small stars, 1: plate of four, 2..5: the nodes of ranks 10..13.
    std::vector<Handle<SceneObject>> _starList;
    // The first 5 children of _starList[0] and the first 4 of _starList[1].
    std::vector<std::vector<Handle<SceneObject>>> _lowStarList;
    int _starNum = 0;
    int _starListIndex = -1;
    bool isAwake = false;

protected:
    void Awake() override { Init(); }

private:
    void Init();
    void ShowBand(int index);
    void SetSmallStars(std::size_t group, int shown);
};

}  // namespace tessary
