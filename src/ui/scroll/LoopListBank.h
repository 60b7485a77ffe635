#pragma once
// The data bank of a looping scroll rect with cell sources (InitOnStartMulti): one entry per list
// item, each a script-visible content value with a unique id (a GUID), plus the preferred template
// type and size of each item. LoopListBankBase is what the cell sources rely on; LoopListBank keeps
// its entries in a list filled from m_ContentsForInitData. Main thread only.
#include <memory>
#include <string>
#include <vector>

#include "platform/math/Vector2.h"
#include "platform/scene/Behaviour.h"
#include "platform/script/LuaValue.h"

namespace tessary {

class LoopListBankData {
public:
    LuaValue Content;
    std::string UniqueID;

    // Empty when it has no content or no id.
    bool IsEmpty() const { return Content.IsNil() || UniqueID.empty(); }
    static void Reflect(ClassBuilder<LoopListBankData>& c);
};

using LoopListBankDataList = std::vector<std::shared_ptr<LoopListBankData>>;

class LoopListBankBase : public Behaviour {
    TESSARY_COMPONENT(LoopListBankBase, Behaviour)

public:
    static void Reflect(ClassBuilder<LoopListBankBase>& c);

    virtual int GetListLength() { return 0; }
    // Entry `index`; a new empty entry for an index outside the list (negative ones included).
    virtual std::shared_ptr<LoopListBankData> GetLoopListBankData(int index);
    virtual int GetCellPreferredTypeIndex(int index);
    virtual Vector2 GetCellPreferredSize(int index);
};

class LoopListBank : public LoopListBankBase {
    TESSARY_COMPONENT(LoopListBank, LoopListBankBase)

public:
    static void Reflect(ClassBuilder<LoopListBank>& c);

    std::vector<int> m_ContentsForInitData{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    std::vector<Vector2> m_CellSizes{{120, 120}, {170, 120}, {220, 120}};

    void InitLoopListBankDataList();
    int GetListLength() override { return static_cast<int>(Datas().size()); }
    std::shared_ptr<LoopListBankData> GetLoopListBankData(int index) override;
    const LoopListBankDataList& GetLoopListBankDatas() { return Datas(); }
    void SetLoopListBankDatas(LoopListBankDataList datas);
    int FindUniqueID(const std::string& id);
    void AddContent(LuaValue content);
    void DelContentByIndex(int index);
    void SetContents(std::vector<int> contents);
    int GetCellPreferredTypeIndex(int) override { return 0; }
    Vector2 GetCellPreferredSize(int index) override;

private:
    LoopListBankDataList& Datas();

    // Created on first access.
    std::unique_ptr<LoopListBankDataList> mDatas;
};

}  // namespace tessary
