// The cash book: its lines from the return, its pages with monthly totals and balances, the
// fill line of a page's empty part, and the opening and closing terms of a whole year.
#include "tx/payments/cash_book.h"

#include <algorithm>

#include "tx/entry/document_numbers.h"
#include "tx/exchange/value_forms.h"
#include "tx/reports/rural_printout.h"
#include "tx/screen/picture.h"
#include "tx/store/text.h"

namespace tx::payments {
namespace {

std::string two(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }
std::string three(int n) {
  std::string s = std::to_string(n);
  return s.size() < 3 ? std::string(3 - s.size(), '0') + s : s;
}

std::string money(Decimal v) { return screen::TRANSFORM(Value(v.round(2)), "@E 99,999,999.99"); }

// "dd/mm/yy".
std::string shortDate(Date d) {
  const std::string s = d.shown();
  return s.substr(0, 6) + s.substr(8, 2);
}

// `text` written into `line` from `column` on (the line grows with blanks as needed).
void place(std::string& line, size_t column, const std::string& text) {
  if (line.size() < column + text.size()) line.resize(column + text.size(), ' ');
  line.replace(column, text.size(), text);
}

// The document kinds of a rural entry (TIPODOC 1-6).
const char* documentKind(int k) {
  static const char* names[] = {"N.Fiscal", "Fatura  ", "Recibo  ", "Contrato", "Folha   ", "Outros  "};
  return k >= 1 && k <= 6 ? names[k - 1] : "        ";
}

struct Item {
  int row, column;
  std::string text;
};
using PageItems = std::vector<Item>;

// The pages of one book, laid out before any is written (the terms need the page count).
class Book {
 public:
  Book(const BookOwner& owner, const BookOptions& o) : w_(owner), o_(o) {}

  std::vector<PageItems> write(std::vector<BookEntry> entries) {
    std::stable_sort(entries.begin(), entries.end(),
                     [](const BookEntry& a, const BookEntry& b) { return a.date < b.date; });
    std::erase_if(entries, [&](const BookEntry& e) {
      return e.date.empty() || e.date.month() < o_.MES_INIC || e.date.month() > o_.MES_FINAL;
    });
    if (entries.empty()) return {};
    pageNumber_ = o_.wholeYear() ? 1 : 0;
    balance_ = o_.CALC_SALD && o_.MES_INIC > 1 ? o_.previousBalance : Decimal();
    month_ = entries.front().date.month();
    header();
    previousBalance();
    for (const auto& e : entries) {
      if (e.date.month() != month_) {
        totals();
        month_ = e.date.month();
        if (o_.AVANCA_PAG) {
          divider();
          header();
          previousBalance();
        }
      }
      entryLine(e);
    }
    totals();
    if (o_.wholeYear()) terms();
    return std::move(pages_);
  }

 private:
  void say(int column, const std::string& text) { pages_.back().push_back({QLIN_, column, text}); }
  void line(int column, const std::string& text) {
    say(column, text);
    ++QLIN_;
  }
  void divider() { line(0, std::string(o_.naoDos ? 80 : 79, '-')); }
  // An amount in the receipts column when it is not negative, else its absolute value in the
  // expenses column.
  void signedAmount(Decimal v) { say(v.isNegative() ? 66 : 52, money(v.abs())); }

  // CABECLCX
  void header() {
    pages_.emplace_back();
    ++pageNumber_;
    QLIN_ = 0;
    divider();
    say(0, "Livro Caixa de " + w_.name.substr(0, 38));
    if (o_.AVANCA_PAG)
      say(55, "Ref. " + std::string(exchange::monthName(month_)).substr(0, 3) + "/20" + o_.CANOANTER + " Pag. " +
                  three(pageNumber_));
    else
      say(70, " Pag. " + three(pageNumber_));
    ++QLIN_;
    divider();
    divider();
    line(4, "Data       Descricao                                 Receitas      Despesas");
    divider();
  }

  void previousBalance() {
    if (!o_.CALC_SALD) return;
    divider();
    say(4, "01/" + two(month_) + "/" + o_.CANOANTER);
    say(13, "Saldo Anterior");
    signedAmount(balance_);
    ++QLIN_;
  }

  void entryLine(const BookEntry& e) {
    say(4, shortDate(e.date));
    say(13, e.text.substr(0, 39));
    say(e.expense ? 66 : 52, money(e.value));
    ++QLIN_;
    if (!e.detail.empty()) line(0, e.detail);
    (e.expense ? out_ : in_) += e.value;
    if (QLIN_ > 49) {
      divider();
      header();
    }
  }

  // SALDOS
  void totals() {
    if (o_.AVANCA_PAG) fill();
    divider();
    say(13, "Totais do Mes");
    say(52, money(in_));
    say(66, money(out_));
    ++QLIN_;
    const Decimal month = in_ - out_;
    balance_ += month;
    say(13, month.isNegative() ? "Deficit do Mes" : "Saldo do Mes");
    signedAmount(month);
    ++QLIN_;
    say(13, balance_.isNegative() ? "Deficit Acumulado" : "Saldo Acumulado");
    signedAmount(balance_);
    ++QLIN_;
    if (!o_.AVANCA_PAG) divider();
    in_ = out_ = Decimal();
  }

  // TRAC_SEP: the fill line that cancels the empty part of a page.
  void fill() {
    say(5, "---");
    if (QLIN_ >= 50) {
      ++QLIN_;
      return;
    }
    const int step = 45 / (50 - QLIN_);
    int column = 10;
    while (QLIN_ <= 46) {
      ++QLIN_;
      say(std::min(column, 77), std::string(size_t(step) + 1, '-'));
      column += step;
    }
    while (QLIN_ < 51) {
      ++QLIN_;
      say(std::min(column, 77), "--");
    }
    ++QLIN_;
  }

  // ENCERRAMENTO: the opening term first, the closing term last.
  void terms() {
    const int last = pageNumber_ + 1;
    pages_.insert(pages_.begin(), term(true, last));
    pages_.push_back(term(false, last));
  }

  PageItems term(bool opening, int last) {
    PageItems p;
    auto at = [&](int row, int column, const std::string& text) { p.push_back({row, column, text}); };
    const bool rural = o_.kind == BookKind::Rural;
    const std::string n = std::to_string(last);
    const std::string year = "no ano calendario 20" + o_.CANOANTER + ", de que trata o artigo 18 da Lei numero 9.250/95,";
    at(2, 19, "LIVRO CAIXA (Lei Numero 9.250/95 , art. 18)         Pag. " + three(opening ? 1 : last));
    at(3, 19, "__________________________________________");
    at(5, 23, opening ? "T E R M O   D E   A B E R T U R A " : "T E R M O   D E   E N C E R R A M E N T O");
    at(6, 23, opening ? "_________________________________" : "_________________________________________");
    int row = 16;
    at(row++, 5, "Este livro contem " + n + " folhas numeradas sequencialmente de 1 a " + n + " e");
    if (opening) {
      at(row++, 5, rural ? "servira para o lancar as receitas e despesas na atividade rural,"
                         : "servira para lancar as receitas e despesas de trabalho nao assalariado,");
      at(row++, 5, year);
    } else {
      at(row++, 5, year);
      at(row++, 5, rural ? "serviu para o lancar as receitas e despesas na atividade rural,"
                         : "serviu para lancar as receitas e despesas de trabalho nao assalariado,");
    }
    at(row++, 5, "do contribuinte abaixo identificado:");
    row += 2;
    // NOME_IDEN
    at(row++, 5, w_.name + "  CPF nro " + entry::CONTAPONTO(w_.cpf).value);
    std::string address = w_.TIPOEND;
    for (const std::string* part : {&w_.ENDERECO})
      if (!part->empty()) address += (address.empty() ? "" : " ") + *part;
    if (!w_.NUMERO.empty()) address += ", " + w_.NUMERO;
    for (const std::string* part : {&w_.COMPLEM, &w_.BAIRRO})
      if (!part->empty()) address += " " + *part;
    at(row++, 5, address);
    at(row++, 5, w_.CEP + " - " + w_.MUNICIPIO + " " + w_.UF);
    const std::string phone = "TEL:(" + w_.DDDTEL + ")" + w_.TELEFO;
    if (!w_.NROFAX.empty()) {
      at(row++, 5, phone + "  FAX:(" + w_.DDDFAX + ")" + w_.NROFAX);
      at(row++, 5, "Email " + w_.EMAIL);
    } else {
      at(row++, 5, phone + "  Email " + w_.EMAIL);
    }
    row += 12;
    at(row++, 18, std::string(50, '_'));
    at(row, 18, w_.name);
    return p;
  }

  const BookOwner& w_;
  const BookOptions& o_;
  std::vector<PageItems> pages_;
  int QLIN_ = 0, pageNumber_ = 0, month_ = 1;
  Decimal in_, out_, balance_;
};

std::string field(const Record& r, const char* f) { return trimRight(r.str(f)); }

}  // namespace

BookOwner bookOwner(const ReturnData& data) {
  BookOwner w;
  w.cpf = data.cpf;
  const Record* r = data.single(9);
  if (!r) return w;
  w.name = field(*r, "NOMECONTR");
  w.TIPOEND = field(*r, "TIPOEND");
  w.ENDERECO = field(*r, "ENDERECO");
  w.NUMERO = field(*r, "NUMERO");
  w.COMPLEM = field(*r, "COMPLEM");
  w.BAIRRO = field(*r, "BAIRRO");
  w.CEP = field(*r, "CEP");
  w.MUNICIPIO = field(*r, "MUNICIPIO");
  w.UF = field(*r, "UF");
  w.DDDTEL = field(*r, "DDDTEL");
  w.TELEFO = field(*r, "TELEFO");
  w.DDDFAX = field(*r, "DDDFAX");
  w.NROFAX = field(*r, "NROFAX");
  w.EMAIL = field(*r, "EMAIL");
  return w;
}

std::vector<BookEntry> normalBookEntries(const ReturnData& data) {
  std::vector<BookEntry> v;
  const Record* totals = data.single(1);
  if (!totals || totals->num("CAL_AUTO").toInt() != 3) return v;
  for (const auto& r : data.records(2)) {
    const std::string kind = trimBlanks(r.str("I1_1"));
    if (kind != "F" && kind != "L") continue;
    v.push_back({r.date("DT_LC"), field(r, "I1_2"), r.num("I1_4"), kind == "L", {}});
  }
  return v;
}

std::vector<BookEntry> ruralBookEntries(const ReturnData& data) {
  std::vector<BookEntry> v;
  int mode = 0;
  if (!data.records(15).empty()) mode = int(data.records(15).front().num("TIPO_LANCA").toInt());
  if (mode == 1) return v;
  std::vector<Decimal> shares;
  for (const auto& p : data.records(16)) shares.push_back(p.num("I2R_04"));
  for (const auto& r : data.records(19)) {
    BookEntry e{r.date("DT_LC"), field(r, "DESCR"), r.num("VALOR"), trimBlanks(r.str("TIPOCR")) == "D", {}};
    const long long property = r.num("NROIMO").toInt();
    if (mode != 2 && property > 0 && size_t(property) <= shares.size())
      e.value = (e.value * shares[size_t(property - 1)] / Decimal(100)).round(2);
    if (mode == 2) {
      std::string d;
      place(d, 4, "cpf/cnpj:" + field(r, "ID_PARTIC"));
      place(d, 33, documentKind(int(r.num("TIPODOC").toInt())));
      place(d, 42, field(r, "NUM_DOC"));
      place(d, 63, "Banco " + std::to_string(r.num("COD_CONTA").toInt()));
      place(d, 73, "Imo " + std::to_string(property));
      e.detail = trimRight(d);
    }
    v.push_back(std::move(e));
  }
  return v;
}

int printCashBook(reports::PrintDevice& device, const std::vector<BookEntry>& entries, const BookOwner& owner,
                  const BookOptions& options) {
  Book book(owner, options);
  const auto pages = book.write(entries);
  for (const auto& page : pages) {
    device.pitch(false);
    for (const auto& item : page) device.say(item.row, item.column, item.text);
    device.eject();
  }
  return int(pages.size());
}

Decimal carriedBalance(const tax::CalcResult& calc, int firstMonth) {
  Decimal b;
  if (const tax::LeaoGrid* g = calc.leao.titular())
    for (int m = 1; m < firstMonth && m <= 12; ++m) b += g->at(m, tax::kIncome) - g->at(m, tax::kCashBook);
  return b;
}

void LIVRO_CAIXA(reports::DeclarationPrinter& p, BookOptions o) {
  const reports::Contributor& who = p.contributor();
  if (!who.data) return;
  const reports::PageSettings& s = p.settings();
  o.kind = s.QUEIMP == 4 ? BookKind::Rural : BookKind::Normal;
  o.CANOANTER = s.CANOANTER;
  o.naoDos = s.naoDos;
  const Record* reg = who.data->single(9);
  if (o.kind == BookKind::Rural && (!reg || trimBlanks(reg->str("TEMRURAL")) != "S")) return;
  if (o.CALC_SALD && o.MES_INIC > 1 && who.calc) o.previousBalance = carriedBalance(*who.calc, o.MES_INIC);
  const auto entries = o.kind == BookKind::Rural ? ruralBookEntries(*who.data) : normalBookEntries(*who.data);
  // The book ends its own pages: whatever the page before left is ended first.
  if (p.QLIN() > 0) p.device().eject();
  const int pages = printCashBook(p.device(), entries, bookOwner(*who.data), o);
  p.QLIN() = 0;
  if (pages > 0 && o.kind == BookKind::Rural && o.IMPR_RESU) reports::IMPRECDEC(p);
}

}  // namespace tx::payments
