#pragma once
// AssetRef: a component field that names an asset by address ("Assets/UI/Icons/Star.png").
//
// In scene and template files it is written {"asset": "Assets/UI/Icons/Star.png"} (an empty address
// is no asset and is not written). Loading a file resolves every non-empty AssetRef through an
// AssetResolver: the one in the load's options, else the process default (the asset manager
// installs the package service there). A resolver that fails makes the load fail with its message;
// without any resolver the address is kept and `object` stays null (tools, tests).
//
// Instantiate copies the address and the resolved object. Only the address is reflected (scripts
// see `ref.asset`).
#include <functional>
#include <memory>
#include <string>

namespace tessary {

class AssetObject;
template <class T>
class ClassBuilder;

struct AssetRef {
    std::string asset;                    // the address; empty: none
    std::shared_ptr<AssetObject> object;  // the resolved asset, or null

    bool empty() const { return asset.empty(); }
    template <class T>
    std::shared_ptr<T> Get() const {
        return std::dynamic_pointer_cast<T>(object);
    }
    friend bool operator==(const AssetRef& a, const AssetRef& b) { return a.asset == b.asset; }

    static void Reflect(ClassBuilder<AssetRef>& c);
};

// The asset at `address`, or null with `error` saying why.
using AssetResolver =
    std::function<std::shared_ptr<AssetObject>(const std::string& address, std::string& error)>;

void SetDefaultAssetResolver(AssetResolver resolver);
const AssetResolver& DefaultAssetResolver();

}  // namespace tessary
