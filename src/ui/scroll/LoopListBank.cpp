/*
 * Keeps the entries a looping scroll rect shows and answers which template type and size an item
 * prefers. Reads and edits go through Datas(), which fills the list from m_ContentsForInitData on
 * first use, so even a first AddContent appends to the seeded entries. SetContents and
 * SetLoopListBankDatas replace the whole list, while entries already handed out live on with their
 * holders.
 */
#include "ui/scroll/LoopListBank.h"

#include "platform/random/Guid.h"

namespace tessary {

std::shared_ptr<LoopListBankData> LoopListBankBase::GetLoopListBankData(int) {
    return std::make_shared<LoopListBankData>();
}

int LoopListBankBase::GetCellPreferredTypeIndex(int) { return 0; }

Vector2 LoopListBankBase::GetCellPreferredSize(int) { return Vector2(); }

LoopListBankDataList& LoopListBank::Datas() {
    if (!mDatas) {
        // Once the list exists it is not seeded again, even after its last entry is deleted.
        mDatas = std::make_unique<LoopListBankDataList>();
        InitLoopListBankDataList();
    }
    return *mDatas;
}

void LoopListBank::InitLoopListBankDataList() {
    if (!mDatas) mDatas = std::make_unique<LoopListBankDataList>();
    mDatas->clear();
    for (const int value : m_ContentsForInitData) {
        auto data = std::make_shared<LoopListBankData>();
        data->Content = LuaValue::Integer(value);
        data->UniqueID = NewGuid();
        mDatas->push_back(std::move(data));
    }
}

std::shared_ptr<LoopListBankData> LoopListBank::GetLoopListBankData(int index) {
    LoopListBankDataList& datas = Datas();
    // An index outside the list gets a detached entry without an id; changes to it do not reach
    // the bank.
    if (index < 0 || index >= static_cast<int>(datas.size())) return std::make_shared<LoopListBankData>();
    return datas[index];
}

void LoopListBank::SetLoopListBankDatas(LoopListBankDataList datas) {
    // FindUniqueID dereferences each entry, so nulls must not enter the list.
    std::erase(datas, nullptr);
    Datas() = std::move(datas);
}

int LoopListBank::FindUniqueID(const std::string& id) {
    if (id.empty()) return -1;
    const LoopListBankDataList& datas = Datas();
    for (std::size_t i = 0; i < datas.size(); ++i)
        if (datas[i]->UniqueID == id) return static_cast<int>(i);
    return -1;
}

void LoopListBank::AddContent(LuaValue content) {
    auto data = std::make_shared<LoopListBankData>();
    data->Content = std::move(content);
    data->UniqueID = NewGuid();
    Datas().push_back(std::move(data));
}

void LoopListBank::DelContentByIndex(int index) {
    LoopListBankDataList& datas = Datas();
    if (index >= 0 && index < static_cast<int>(datas.size())) datas.erase(datas.begin() + index);
}

void LoopListBank::SetContents(std::vector<int> contents) {
    // The rebuild gives each value a new id, so ids read earlier no longer match, and entries
    // added by AddContent are dropped.
    m_ContentsForInitData = std::move(contents);
    InitLoopListBankDataList();
}

Vector2 LoopListBank::GetCellPreferredSize(int index) {
    // The type is a virtual call; type 0 picks the first size, 120 by 120 with the default
    // m_CellSizes.
    const int type = GetCellPreferredTypeIndex(index);
    if (type < 0 || type >= static_cast<int>(m_CellSizes.size())) return Vector2();
    return m_CellSizes[type];
}

}  // namespace tessary
