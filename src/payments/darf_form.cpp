// The DARF on a plain sheet (a box drawn in text, 79 columns) and on the pre-printed form.
#include "tx/payments/darf_form.h"

#include <algorithm>
#include <string>
#include <vector>

#include "tx/exchange/value_forms.h"
#include "tx/screen/picture.h"

namespace tx::payments {
namespace {

// Amounts end at column 77, the right column's last.
std::string amount(Decimal v, int column) {
  std::string t = screen::TRANSFORM(Value(v.round(2)), "@E 9,999,999,999.99");
  const size_t width = size_t(78 - column);
  return t.size() > width ? t.substr(t.size() - width) : std::string(width - t.size(), ' ') + t;
}

std::string phone(const std::string& digits) {
  return digits.empty() ? std::string() : screen::TRANSFORM(Value(digits), "@R 99999-9999");
}

// Box 03: the CPF punctuated; a typed DARF's CPF or CNPJ as typed, with its punctuation.
std::string document(const Darf& d) { return d.kind == DarfKind::Typed ? d.cpf : exchange::cpfMask(d.cpf); }

// Columns of the plain sheet's box: borders at 1, 37, 60 and 79.
constexpr int kLeft = 1, kMiddle = 37, kRight = 60, kEnd = 79;

// A line of the box as one text per character (a name may hold accented letters).
using BoxLine = std::vector<std::string>;

std::vector<std::string> characters(const std::string& utf8) {
  std::vector<std::string> out;
  for (size_t i = 0; i < utf8.size();) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    const size_t n = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    out.push_back(utf8.substr(i, n));
    i += n;
  }
  return out;
}

// Places at most `width` characters of `text` into the line at a page column.
void place(BoxLine& line, int column, const std::string& text, size_t width = 80) {
  const auto chars = characters(text);
  const size_t at = size_t(column - kLeft);
  for (size_t i = 0; i < chars.size() && i < width && at + i < line.size(); ++i) line[at + i] = chars[i];
}

std::string joined(const BoxLine& line) {
  std::string out;
  for (const auto& c : line) out += c;
  return out;
}

// An empty line of the box; a ruled part is drawn "+---+", the others "|   |".
BoxLine boxLine(bool leftRule, bool rightRule) {
  BoxLine l(size_t(kEnd - kLeft + 1), " ");
  for (int c = kLeft; c <= kEnd; ++c) {
    const bool border = c == kLeft || c == kMiddle || c == kRight || c == kEnd;
    const bool ruled = c < kMiddle ? leftRule : rightRule;
    l[size_t(c - kLeft)] = border ? (ruled ? "+" : "|") : ruled ? "-" : " ";
  }
  return l;
}

// One row of the box: left text, middle label, right value at its column.
void row(reports::PrintDevice& dev, int r, const std::string& left, const std::string& middle,
         const std::string& value = "", int valueColumn = 0) {
  BoxLine line = boxLine(false, false);
  place(line, kLeft + 1, left, 35);
  place(line, kMiddle + 1, middle, 22);
  if (!value.empty()) place(line, valueColumn, value, size_t(kEnd - valueColumn));
  dev.say(r, kLeft, joined(line));
}

// Left text with the middle and right columns closed by a border.
void ruledRow(reports::PrintDevice& dev, int r, const std::string& left) {
  BoxLine line = boxLine(false, true);
  place(line, kLeft + 1, left, 35);
  dev.say(r, kLeft, joined(line));
}

// Rows of the box below box 10, where box 11 spans the middle and right columns.
void wideRow(reports::PrintDevice& dev, int r, const std::string& left, const std::string& middle) {
  BoxLine line = boxLine(false, false);
  line[size_t(kRight - kLeft)] = " ";
  place(line, kLeft + 1, left, 35);
  place(line, kMiddle + 1, middle);
  dev.say(r, kLeft, joined(line));
}

int plainCopy(reports::PrintDevice& dev, const Darf& d, const tax::Edition& e, int top) {
  const bool open = d.interestLeftOpen;
  int r = top;
  dev.say(r++, kLeft, joined(boxLine(true, true)));
  row(dev, r++, "    MINISTERIO DA FAZENDA          ", "02-Periodo de apuracao", d.DF_PERIODO.shown(), 66);
  ruledRow(dev, r++, "    Secretaria da Receita Federal  ");
  row(dev, r++, "Doc. Arrecada. de Receitas Federais", "03-Numero do CPF/CNPJ ", document(d), 61);
  row(dev, r++, "           D  A  R  F              ", "04-Codigo da receita  ", d.DF_CODIG, 66);
  row(dev, r++, "01-Nome / Telefone                 ", "05-Nro de referencia  ", d.DF_REFER, 62);
  ruledRow(dev, r++, d.name);
  row(dev, r++, phone(d.phone), "06-Data de Vencimento ", d.DF_VCTO.shown(), 66);
  ruledRow(dev, r++, d.DF_OUTR[4]);
  row(dev, r++, d.DF_OUTR[0], "07-Valor do principal ", amount(d.IMPO_REAL, 64), 64);
  row(dev, r++, "", "08-Valor da Multa     ", amount(d.charges.fine, 64), 64);
  ruledRow(dev, r++, d.DF_OUTR[1]);
  row(dev, r++, d.DF_OUTR[2], "09-Valor dos juros    ", open ? "" : amount(d.charges.interest, 64), 64);
  ruledRow(dev, r++, "");
  row(dev, r++, d.DF_OUTR[3], "10-Valor Total        ", open ? "" : amount(d.VAL_TOTAL, 64), 64);
  ruledRow(dev, r++, "");
  wideRow(dev, r++, "Valido p/ pagamento " + d.validity(), "11-Autenticacao bancaria" + std::string(17, ' '));
  const auto notes = d.notes(e);
  for (const auto& n : {notes[0], notes[1], std::string("Modelo Aprovado pela IN/SRF 81/96  ")}) wideRow(dev, r++, n, "");
  BoxLine bottom = boxLine(true, true);
  bottom[size_t(kRight - kLeft)] = "-";
  dev.say(r++, kLeft, joined(bottom));
  return r + 1;  // one blank line after the box
}

int prePrintedCopy(reports::PrintDevice& dev, const Darf& d, int top) {
  int r = top;
  dev.say(r, 66, d.DF_PERIODO.shown());
  dev.say(r += 2, 61, document(d));
  dev.say(r += 2, 66, d.DF_CODIG);
  r += 3;
  dev.say(r, 15, phone(d.phone));
  dev.say(r, 61, d.DF_REFER);
  dev.say(++r, 3, d.DF_OUTR[4]);
  dev.say(++r, 3, d.name);
  dev.say(r, 66, d.DF_VCTO.shown());
  dev.say(r += 2, 61, amount(d.IMPO_REAL, 61));
  if (!d.interestLeftOpen) {
    dev.say(r += 2, 64, amount(d.charges.fine, 64));
    dev.say(r += 2, 61, amount(d.charges.interest, 61));
    dev.say(r += 2, 61, amount(d.VAL_TOTAL, 61));
  } else {
    r += 6;
  }
  return r + 9;
}

}  // namespace

void printDarf(reports::PrintDevice& device, const Darf& d, const tax::Edition& e, DarfSheet sheet, int copies,
               int NDESLOC) {
  if (d.IMPO_REAL.isZero() || sheet == DarfSheet::Site) return;
  if (!device.empty()) device.eject();
  copies = std::max(copies, 2);
  device.pitch(false);
  int top = sheet == DarfSheet::Plain ? 4 : NDESLOC + 10;
  for (int c = 0; c < copies; ++c) {
    if (c > 0 && sheet == DarfSheet::Plain && top + 22 > 60) {  // the next copy on a page of its own
      device.eject();
      top = 4;
    }
    top = sheet == DarfSheet::Plain ? plainCopy(device, d, e, top) + 2 : prePrintedCopy(device, d, top);
  }
}

}  // namespace tx::payments
