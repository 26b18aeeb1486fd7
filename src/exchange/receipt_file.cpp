// Reading the official program's receipt of a transmitted return (.REC) and the pending notes it
// gives.
#include <cstdio>

#include "tx/exchange/official_files.h"
#include "tx/exchange/value_forms.h"
#include "tx/store/codepage.h"
#include "tx/store/text.h"

namespace tx::exchange {
namespace {

constexpr size_t kNoteWidth = 75;

// The message of an "MC" line: from its third character to the 15th character from its end.
std::string messageOf(const FixedLine& line) {
  if (line.size() < 17) return {};
  return trimBlanks(line.text(3, int(line.size()) - 14));
}

std::string rightAligned(int n, size_t width) {
  std::string s = std::to_string(n);
  return s.size() >= width ? s : std::string(width - s.size(), ' ') + s;
}

}  // namespace

ReceiptFile readReceiptFile(std::string_view bytes, const std::string& name) {
  ReceiptFile r;
  r.name = name;
  r.problems = std::make_shared<ProblemSink>();
  r.problems->file = name;
  std::vector<std::string> lines = officialLines(bytes);
  for (size_t i = 0; i < lines.size() && !r.ended; ++i) {
    const FixedLine line(lines[i], int(i) + 1, r.problems);
    const std::string type = line.type();
    if (type == "HC") {
      r.cpf = line.text(3, 13);
    } else if (type == "RC") {
      r.delivered = line.date(17, 24);
    } else if (type == "NC") {
      long long count = line.number(3, 5);
      if (count > 0) {
        ReceiptFile::Fine fine;
        fine.date = line.dateYmd(130, 137);
        fine.months = int(line.number(138, 139));
        fine.amount = line.amount(140, 153);
        r.fines.push_back(fine);
      }
    } else if (type == "VC") {
      r.hasStatus = true;
      for (int k = 0; k < 5; ++k) r.pending[k] = line.flag(3 + k) == '1';
      r.rectifications = int(line.number(8, 10));
      r.debt = line.flag(11) == '1';
      r.refund = line.flag(20) == '1';
      if (r.debt || r.refund) r.debtDate = line.date(12, 19);
    } else if (type == "MC") {
      if (line.size() < 17) r.problems->add(line.number(), "registro MC incompleto");
      std::string m = messageOf(line);
      if (!m.empty()) r.messages.push_back(std::move(m));
    } else if (type == "TC") {
      r.ended = true;
    }
  }
  if (r.cpf.empty() && !r.problems->first) r.problems->add(0, "recibo sem o registro HC (CPF)");
  return r;
}

std::vector<std::string> receiptNotes(const ReceiptFile& r, int exercise, bool lookup) {
  std::vector<std::string> notes;
  for (const auto& f : r.fines) {
    std::string amount = f.amount.isZero() ? std::string("0,00") : CONVNRO(f.amount, NumberForm::Amount);
    notes.push_back("Existe multa de R$ " + amount + " datado de " + f.date.shown() + " com " +
                    std::to_string(f.months) + " meses de atraso");
  }
  if (r.hasStatus) {
    for (int k = 0; k < 5; ++k)
      if (r.pending[k]) notes.push_back("Existe pendencia na declaracao de " + rightAligned(exercise - (k + 1), 10));
    if (r.debt)
      notes.push_back((lookup ? "Existe debito Pendente em " : "Existe Debito pendente na Receita Federal em ") +
                      r.debtDate.shown());
    if (r.refund)
      notes.push_back("Existe Saldo de Restituicao na Receita nao resgatado em " + r.debtDate.shown());
  }
  for (const auto& m : r.messages) {
    // Pieces of 75 characters, consecutive and without overlap.
    const size_t chars = utf8Length(m);
    for (size_t at = 0; at < chars; at += kNoteWidth) {
      std::string cp = utf8ToCp850(m);
      notes.push_back(cp850ToUtf8(cp.substr(at, kNoteWidth)));
    }
  }
  return notes;
}

}  // namespace tx::exchange
