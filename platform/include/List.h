// An ordered list of untyped pointers that grows in blocks.
#pragma once

#include <SupportDefs.h>

class BList {
public:
    explicit BList(int32 blockSize = 20);
    BList(const BList& other);
    BList& operator=(const BList& other);
    ~BList();

    // Appends an item. False only when memory runs out.
    bool AddItem(void* item);
    // Inserts an item before the given index (0..CountItems()). False for any other index.
    bool AddItem(void* item, int32 index);

    // Removes the item at the index and closes the gap; null for an index outside the list.
    void* RemoveItem(int32 index);
    // Removes the first occurrence of the item; false when it is not in the list.
    bool RemoveItem(void* item);
    void MakeEmpty();

    // The item at the index, or null for an index outside the list.
    void* ItemAt(int32 index) const;
    int32 IndexOf(void* item) const;
    bool HasItem(void* item) const;
    int32 CountItems() const;
    bool IsEmpty() const;

private:
    bool Reserve(int32 count);

    void** items_;
    int32 count_;
    int32 capacity_;
    int32 blockSize_;
};
