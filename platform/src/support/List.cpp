/*
 * Keeps an ordered array of untyped pointers that grows in whole blocks. The list owns the array
 * but not the items: removing, emptying or destroying frees none of them. Insertions go through
 * Reserve, and capacity does not shrink.
 */
#include <List.h>

#include <cstdlib>
#include <cstring>

BList::BList(int32 blockSize)
    : items_(nullptr)
    , count_(0)
    , capacity_(0)
    , blockSize_(blockSize > 0 ? blockSize : 1)
{
}

BList::BList(const BList& other)
    : BList(other.blockSize_)
{
    *this = other;
}

// Copies the pointers, not what they point to, and keeps this list's own block size. If memory
// runs out, the list is left empty.
BList& BList::operator=(const BList& other)
{
    if (this == &other)
        return *this;
    count_ = 0;
    if (Reserve(other.count_)) {
        if (other.count_ > 0)
            std::memcpy(items_, other.items_, sizeof(void*) * other.count_);
        count_ = other.count_;
    }
    return *this;
}

BList::~BList()
{
    std::free(items_);
}

// With a block size of 20, asking for 21 items gives room for 40. On failure the old array and its
// items stay as they were, because realloc's result is checked before it is stored.
bool BList::Reserve(int32 count)
{
    if (count <= capacity_)
        return true;
    // Grow to the next whole block.
    int64 wanted = (static_cast<int64>(count) + blockSize_ - 1) / blockSize_ * blockSize_;
    if (wanted > INT32_MAX)
        return false;
    void** grown = static_cast<void**>(std::realloc(items_, sizeof(void*) * wanted));
    if (grown == nullptr)
        return false;
    items_ = grown;
    capacity_ = static_cast<int32>(wanted);
    return true;
}

bool BList::AddItem(void* item)
{
    return AddItem(item, count_);
}

bool BList::AddItem(void* item, int32 index)
{
    if (index < 0 || index > count_ || count_ == INT32_MAX || !Reserve(count_ + 1))
        return false;
    // The ranges overlap, so memmove is required. An index equal to the count moves nothing and
    // appends.
    std::memmove(items_ + index + 1, items_ + index, sizeof(void*) * (count_ - index));
    items_[index] = item;
    count_++;
    return true;
}

void* BList::RemoveItem(int32 index)
{
    if (index < 0 || index >= count_)
        return nullptr;
    void* item = items_[index];
    std::memmove(items_ + index, items_ + index + 1, sizeof(void*) * (count_ - index - 1));
    count_--;
    return item;
}

bool BList::RemoveItem(void* item)
{
    int32 index = IndexOf(item);
    if (index < 0)
        return false;
    RemoveItem(index);
    return true;
}

void BList::MakeEmpty()
{
    count_ = 0;
}

void* BList::ItemAt(int32 index) const
{
    if (index < 0 || index >= count_)
        return nullptr;
    return items_[index];
}

// Compares addresses and finds the first match, so RemoveItem by pointer takes out one duplicate
// at a time.
int32 BList::IndexOf(void* item) const
{
    for (int32 i = 0; i < count_; i++) {
        if (items_[i] == item)
            return i;
    }
    return -1;
}

bool BList::HasItem(void* item) const
{
    return IndexOf(item) >= 0;
}

int32 BList::CountItems() const
{
    return count_;
}

bool BList::IsEmpty() const
{
    return count_ == 0;
}
