// A message: a command code and named fields, each holding one or more values of one type.
#pragma once

#include <SupportDefs.h>
#include <TypeConstants.h>

#include <string>
#include <vector>

class BMessage {
public:
    BMessage();
    explicit BMessage(uint32 what);
    BMessage(const BMessage& other);
    BMessage& operator=(const BMessage& other);
    virtual ~BMessage();

    uint32 what;

    // Adds a value to the field `name`, creating it. B_BAD_TYPE when the field exists with
    // another type; B_BAD_VALUE for an empty or over-long name or a null value.
    status_t AddData(const char* name, type_code type, const void* data, ssize_t size);
    status_t AddInt32(const char* name, int32 value);
    status_t AddString(const char* name, const char* value);

    // The value at `index` of the field `name`, which must have the given type (or any,
    // with B_ANY_TYPE). B_NAME_NOT_FOUND when there is no such field, B_BAD_TYPE when it
    // holds another type, B_BAD_INDEX past its last value.
    status_t FindData(const char* name, type_code type, int32 index, const void** data,
        ssize_t* size) const;
    status_t FindInt32(const char* name, int32* value) const;
    status_t FindInt32(const char* name, int32 index, int32* value) const;
    status_t FindString(const char* name, const char** value) const;

    bool HasData(const char* name, type_code type, int32 index = 0) const;
    bool HasInt32(const char* name, int32 index = 0) const;

    // Replaces an existing value; the same errors as FindData.
    status_t ReplaceInt32(const char* name, int32 value);
    status_t ReplaceInt32(const char* name, int32 index, int32 value);

    // The type and the number of values of a field.
    status_t GetInfo(const char* name, type_code* type, int32* count = nullptr) const;
    int32 CountNames(type_code type = B_ANY_TYPE) const;
    status_t RemoveName(const char* name);
    status_t MakeEmpty();
    bool IsEmpty() const;

    // A byte form of our own, for hosts that keep archives in files: a header, the fields,
    // and a checksum. Unflatten checks every length, type and the checksum against the
    // buffer it is given, and refuses a damaged buffer with B_BAD_VALUE, leaving the message
    // as it was.
    ssize_t FlattenedSize() const;
    status_t Flatten(char* buffer, ssize_t size) const;
    std::vector<char> Flatten() const;
    status_t Unflatten(const char* buffer, ssize_t size);

    static const int32 kMaxNameLength = 255;

private:
    struct Field {
        std::string name;
        type_code type;
        std::vector<std::vector<char>> values;
    };

    const Field* FindField(const char* name) const;
    Field* FindField(const char* name);

    std::vector<Field> fields_;
};
