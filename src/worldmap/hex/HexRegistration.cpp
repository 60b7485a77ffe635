/*
 * Makes the hex world-map types known to the class registry: the scene classes first, then the
 * direction enumeration, the plain classes, the components and last the map-file types. A static
 * flag lets only the first call do the work.
 */
#include "worldmap/hex/HexRegistration.h"

#include "platform/reflect/ClassRegistry.h"
#include "platform/scene/SceneReflection.h"
#include "worldmap/hex/HexCell.h"
#include "worldmap/hex/HexData.h"
#include "worldmap/hex/HexGrid.h"
#include "worldmap/hex/HexMap.h"
#include "worldmap/hex/HexMapFileRegistration.h"
#include "worldmap/hex/HexMesh.h"
#include "worldmap/hex/HexMetrics.h"

namespace tessary {

void RegisterHexTypes() {
    static bool registered = false;
    if (registered) return;
    // Set before the work starts, so a nested call made during registration returns at once
    // instead of registering the types twice.
    registered = true;
    RegisterSceneClasses();
    ClassRegistry& r = ClassRegistry::Instance();
    // The numbers come from the HexDirection constants themselves; only the names are spelled out
    // here.
    r.Enum<HexDirection>("HexDirection")
        .Value("NE", HexDirection::NE)
        .Value("E", HexDirection::E)
        .Value("SE", HexDirection::SE)
        .Value("SW", HexDirection::SW)
        .Value("W", HexDirection::W)
        .Value("NW", HexDirection::NW)
        .Doc("the six edges of a pointy-topped hexagon, clockwise from the upper right");
    r.Register<HexDirectionExtension>("HexDirectionExtension");
    r.Register<HexMetrics>("HexMetrics");
    r.Register<HexCoordinate>("HexCoordinate");
    r.Register<HexCellItem>("HexCellItem");
    r.Register<HexGridItem>("HexGridItem");
    r.Register<HexData>("HexData");
    RegisterComponent<HexCell>();
    RegisterComponent<HexMesh>();
    RegisterComponent<HexGrid>();
    RegisterComponent<HexMap>();
    RegisterHexMapFileTypes();
}

}  // namespace tessary
