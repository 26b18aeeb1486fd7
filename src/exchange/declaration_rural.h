// Private: CONV_RURAL, the rural records ("50" to "57") of a declaration file of the official
// program taken into the rural tables of the return being built (activity IMP15, properties
// IMP16, assets IMP17, debts IMP18) and the register's rural marks.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "tx/exchange/import_return.h"
#include "tx/exchange/official_files.h"
#include "tx/store/return_data.h"

namespace tx::exchange::detail {

class RuralRecords {
 public:
  // `dollarRate`: reais per dollar of the settings, for the 20 % of receipts abroad in reais.
  RuralRecords(ReturnData& data, const DeclarationFile& file, Decimal dollarRate);

  // Takes one record of the file; false when `type` is not a rural record. `current`: the file
  // is a return of the exercise (else of the base year, carried into the exercise).
  bool read(const std::string& type, const FixedLine& body, bool current);
  // After the last record: each property's partners (CPF_NOME) and, when any rural record was
  // read, TEMRURAL and ATV_BRASIL "S" in the register.
  void finish();
  bool any() const { return any_; }

  // The tables an import of the rural activity alone replaces.
  static std::vector<int> tables() { return {9, 15, 16, 17, 18}; }

 private:
  Record& activity(bool brazil, bool current);
  void clearOnce(int table);
  void set(Record& r, const char* field, Value v, const FixedLine& b);
  void property(const FixedLine& b, bool current);
  void months(const FixedLine& b);
  void result(const FixedLine& b, bool current);
  void herd(const FixedLine& b, bool current);
  void asset(const FixedLine& b, bool current);
  void debt(const FixedLine& b, bool current);
  void abroad(const FixedLine& b);
  void partner(const FixedLine& b);

  ReturnData& data_;
  const DeclarationFile& file_;
  Decimal dollarRate_;
  bool any_ = false;
  std::set<int> cleared_;
  std::map<bool, int> propertyCode_;           // previous file: next code per activity
  std::vector<size_t> propertyOrder_;          // file order -> position in IMP16
  std::map<size_t, std::string> partners_;     // position in IMP16 -> "CPF,NOME,..."
  int assetLine_ = 0, assetItem_ = 0;
  std::map<bool, int> debtLine_, debtItem_;    // per activity
};

// Mode 4 of the import: only the rural records of the file, into the taxpayer's return (created
// with its CPF and name when `q.existing` is null). "Esse contribuinte não tem Atividade Rural"
// when the file has none.
void importRuralOnly(const ImportRequest& q, ImportResult& out);

}  // namespace tx::exchange::detail
