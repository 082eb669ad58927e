// Records of named text fields.
#include "records/CstrRecord.h"

#include <stdexcept>

// Keeps named text fields in two parallel arrays, where one index addresses a name and its value.
// SetValue and the lookup by name both go through FindField, a linear search that answers the
// first match, so later duplicates are reached by index alone. Code that changes one array must
// change the other and m_count with it.
CstrRecord::CstrRecord() = default;

CstrRecord::CstrRecord(CStringArray& fieldNames) {
  m_names.Copy(fieldNames);
  m_values.SetSize(m_names.GetSize());
  m_count = m_names.GetSize();
}

CstrRecord::CstrRecord(const CstrRecord& other)
    : m_count(other.m_count), m_names(other.m_names), m_values(other.m_values) {}

CstrRecord::~CstrRecord() { RemoveAll(); }

CstrRecord& CstrRecord::operator=(const CstrRecord& other) {
  if (this != &other) {
    m_names.Copy(other.m_names);
    m_values.Copy(other.m_values);
    m_count = other.m_count;
  }
  return *this;
}

int CstrRecord::GetCount() { return m_count; }

void CstrRecord::RemoveAll() {
  m_count = 0;
  m_names.RemoveAll();
  m_values.RemoveAll();
}

int CstrRecord::FindField(CString name) {
  for (int i = 0; i < m_names.GetSize(); ++i)
    if (m_names[i].str() == name.str()) return i;
  return -1;
}

void CstrRecord::SetValue(CString name, CString value) {
  int i = FindField(name);
  if (i >= 0) {
    m_values[i] = value;
    return;
  }
  m_names.Add(name);
  m_values.Add(value);
  m_count = m_names.GetSize();
}

int CstrRecord::GetValue(CString name, CString& value) {
  // Emptied before the search, so a missing name cannot leave the caller's old text behind.
  value.Empty();
  int i = FindField(name);
  if (i >= 0) value = m_values[i];
  return i;
}

CString CstrRecord::GetValue(int index) {
  if (index < 0) throw std::invalid_argument("CstrRecord::GetValue: negative index");
  if (index >= m_values.GetSize()) return CString();
  return m_values[index];
}
