// A record of named text fields: field names in order, one text value each.
// It is the in-memory form of the attributes of a block reference (see
// CAttriBlockOperator): the tag of an attribute is the field name, its text
// the field value.
//
// The names and values always have the same length, which is the field
// count. Names compare exactly (case-sensitive, no trimming); two equal
// names are allowed, and every lookup then finds the first of them.
#pragma once

#include "frame/ArxExport.h"
#include "host.h"

class VARNOX_ARX_API CstrRecord {
 public:
  // An empty record.
  CstrRecord();
  // The names, in order and duplicates included, each with an empty value.
  CstrRecord(CStringArray& fieldNames);  // NOLINT: converting as the interface has it
  CstrRecord(const CstrRecord& other);
  virtual ~CstrRecord();
  CstrRecord& operator=(const CstrRecord& other);

  int GetCount();
  // No fields.
  void RemoveAll();
  // The index of the first field of that name, or -1.
  int FindField(CString name);
  // Replaces the value of the first field of that name, or appends the
  // field when there is none.
  void SetValue(CString name, CString value);
  // The index of the first field of that name with its value in value, or
  // -1 with value empty.
  int GetValue(CString name, CString& value);
  // The value at index; empty when index is past the last field.
  // CAVEAT: a negative index throws std::invalid_argument, the one
  // exception the library raises.
  CString GetValue(int index);

 private:
  int m_count = 0;
  CStringArray m_names;
  CStringArray m_values;
};
