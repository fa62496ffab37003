// Where a field sits in a record's stored form, for tests that damage or
// read one field: visits the record's field list (packing.h) and notes the
// byte offset at which the field with the given address is visited.
#pragma once

#include "support/packing.h"

#include <cstddef>

class PackOffset {
  public:
    explicit PackOffset(const void* field) : field_(field) {}
    template <class T> void word(const T& v) { visit(&v, 4); }
    void byte(const uint8_t& v) { visit(&v, 1); }
    template <class T> void link(const T& v) { visit(&v, 4); }
    template <class T> void handler(const T& v) { visit(&v, 4); }
    void reserved(int32_t words) { at_ += 4 * static_cast<size_t>(words); }
    // The offset, or SIZE_MAX when the field was not visited.
    size_t offset() const { return found_; }

  private:
    void visit(const void* p, size_t bytes) {
        if (p == field_) found_ = at_;
        at_ += bytes;
    }
    const void* field_;
    size_t at_ = 0;
    size_t found_ = SIZE_MAX;
};

// The offset of `field` (a member of `record`) in the stored form that
// fields(io, record) describes.
template <class Record, class Field, class Fields>
size_t packOffsetOf(Record& record, const Field& field, Fields fields) {
    PackOffset io(&field);
    fields(io, record);
    return io.offset();
}
