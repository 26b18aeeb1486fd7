// Private: the capital-gain records of a declaration file ("60" to "75") read into the
// alienations (IMP07) and their cost parcels and operations (IMP08) of a return held in memory.
#pragma once

#include <map>
#include <set>
#include <string>

#include "tx/exchange/official_files.h"
#include "tx/store/return_data.h"

namespace tx::exchange::detail {

class GainsReader {
 public:
  // `currentFile`: a return of the exercise (false: the base year's return, which gives only the
  // alienations still being received). `baseYear`: the base year of the return being built.
  GainsReader(ReturnData& data, std::string cpf, bool currentFile, int baseYear, ProblemSink& sink);

  static bool handles(const std::string& type);  // "60" ... "75"
  // One record, its positions counted in the body.
  void read(const std::string& type, const FixedLine& body);
  // After the last record: closes the share operations, settles the earlier years' alienations.
  void finish();

 private:
  Record& alienation(int kind, const FixedLine& b);
  Record* byReference(const FixedLine& b);
  void property(const FixedLine& b);
  void movable(const FixedLine& b);
  void shares(const FixedLine& b);
  void abroad(const FixedLine& b);
  void purchaser(const FixedLine& b);
  void parcel(const FixedLine& b);
  void month(const std::string& type, const FixedLine& b);
  void shareOperation(const FixedLine& b);
  void currency(const FixedLine& b);
  void closeShares();
  Record& operation(const Record& a, int type);
  void clearOld();

  ReturnData& data_;
  std::string cpf_;
  bool current_;
  int baseYear_;
  ProblemSink& sink_;
  bool cleared_ = false;
  int next_ = 1;                          // BEM_NRO of the next alienation
  std::map<int, Decimal> receivedEarlier_;  // BEM_NRO -> received in earlier years
  std::set<std::string> skipped_;         // references of alienations left out
  std::map<int, int> shareKind_;          // BEM_NRO -> kind of share of its participation
  int sharesOf_ = 0;                      // BEM_NRO whose share operations are being read
  long long sharesHeld_ = 0;
  std::string currency_;                  // the currency being read ("74")
  int currencyOf_ = 0;
};

}  // namespace tx::exchange::detail
