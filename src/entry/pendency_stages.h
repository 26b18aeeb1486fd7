// Inside the pendency check: the recorder of findings (MARCAERRO) and the six stages.
#pragma once

#include <string>

#include "tx/entry/pendency_check.h"

namespace tx::entry::pendency {

// Where a note jumps: screen, record of that screen's list, sub-page, column.
struct Jump {
  int screen = 0, record = 0, page = 0, column = 0;
};

// The grade a note takes: the catalogue's, none (informational), or one given by the rule.
enum class From { Catalogue, Info, Given };

// MARCAERRO: records findings and counts them by grade.
class Recorder {
 public:
  explicit Recorder(CheckOutcome& out) : out_(out) {}
  // The catalogue text of `code` (trimmed) + `suffix`; a code missing from the catalogue gives
  // the suffix alone, grade 0.
  void mark(int code, const std::string& suffix, From from, Jump jump, Grade given = Grade::Info);
  void mark(int code, const std::string& suffix, Jump jump) { mark(code, suffix, From::Catalogue, jump); }
  // A finding whose whole text the rule gives (code 99).
  void whole(const std::string& text, Jump jump, From from = From::Catalogue, Grade given = Grade::Info) {
    mark(99, text, from, jump, given);
  }
  void changed(const std::string& what) { out_.changes.push_back(what); }

 private:
  CheckOutcome& out_;
};

// What every stage reads.
struct Input {
  ReturnData& data;
  const tax::CalcResult& calc;
  const CheckContext& ctx;
  const Record& imp09;
  const Record& imp01;
  bool finalReturn = false;  // DecFinal
  bool departure = false;    // DecSaida
};

void calculationsAndEstate(const Input& in, Recorder& r);  // stage 1
void incomeRows(const Input& in, Recorder& r);             // stage 2
void leaoSources(const Input& in, Recorder& r);            // stage 2: the carnê-leão's source rows
void dependants(const Input& in, Recorder& r);             // stage 3
void assetsAndPayments(const Input& in, Recorder& r);      // stage 4
void gainsAndPreviousYear(const Input& in, Recorder& r);   // stage 5
void identification(const Input& in, Recorder& r);         // stage 6

// Helpers shared by the stages.
bool filled(const Record& r, std::string_view field);
// The money text of notes: "1.234,56".
std::string money(Decimal v);
// Right-aligned number in `width` characters.
std::string padded(long long n, int width);
// Age in the base year of someone born on `birth` (base year - birth year); -1 without a date.
int ageInBaseYear(Date birth, int baseYear);

}  // namespace tx::entry::pendency
