// The printed return: header, identification, income, payments, assets and debts, summary, notes.
#include "tx/reports/declaration.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <optional>

#include "tx/screen/picture.h"
#include "tx/store/text.h"
#include "tx/tax/return_data.h"

namespace tx::reports {
namespace {

// Month abbreviations for the monthly grid of QUADRO2, indexed by month minus one, so month 1
// labels its row "01-JAN".
const char* const MONTHS[] = {"JAN", "FEV", "MAR", "ABR", "MAI", "JUN", "JUL", "AGO", "SET", "OUT", "NOV", "DEZ"};

// money() serves single values; total() uses a picture with one more digit position, which is why
// totals rows start one column to the left of the values they sum; monthly() serves the
// twelve-month grid.
std::string money(Decimal d) { return screen::formatNumber(d, "@Ez 999,999,999.99"); }
std::string total(Decimal d) { return screen::formatNumber(d, "@EZ 9999,999,999.99"); }
std::string monthly(Decimal d) { return screen::formatNumber(d, "@Ez 9999,999.99"); }

// An empty text counts as not numeric, and any character outside 0-9 does too, so "123.456" fails
// and is printed as typed.
bool digitsOnly(const std::string& s) { return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos; }

// A document number through its mask when it holds only digits; as typed otherwise.
std::string masked(const std::string& text, std::string_view mask) {
  // Trimming first keeps padding from defeating the digit test: " 12345678 " becomes "12345678",
  // which is all digits and goes through the mask; a blank field gives an empty result rather than
  // a masked blank.
  std::string t = trimBlanks(text);
  if (t.empty()) return "";
  return digitsOnly(t) ? screen::formatText(t, mask) : t;
}
// Only a CPF made purely of digits gets the dotted mask; one already punctuated is printed
// unchanged.
std::string cpfText(const std::string& cpf) { return masked(cpf, "@R 999.999.999-99"); }
// An empty date prints as nothing instead of the date's shown form.
std::string dateText(Date d) { return d.empty() ? "" : d.shown(); }
// Only the exact flag "S" prints SIM; an empty or any other flag prints NAO.
std::string yesNo(const std::string& flag) { return flag == "S" ? "SIM" : "NAO"; }
// Slices of `n` characters of a text (at least one slice).
std::vector<std::string> slices(const std::string& s, size_t n) {
  // The do-while always yields at least one slice, so an item with no description still gets a row
  // for its number and values; a 200-character text with n = 90 gives slices of 90, 90 and 20.
  std::vector<std::string> out;
  std::string rest = s;
  do {
    std::string part = leftChars(rest, n);
    out.push_back(part);
    rest = rest.substr(part.size());
  } while (!rest.empty());
  return out;
}

// The records of a table in the order of the snapshot's index key.
template <class Key>
std::vector<const Record*> ordered(const ReturnData& d, int table, Key key) {
  // stable_sort keeps records with equal keys in their stored order, which joinItems needs because
  // continuation records of one item must stay adjacent and in sequence.
  std::vector<const Record*> v;
  for (const auto& r : d.records(table)) v.push_back(&r);
  std::stable_sort(v.begin(), v.end(), [&](const Record* a, const Record* b) { return key(*a) < key(*b); });
  return v;
}
// Stored order is kept where position matters: the dependants' list built from it is later indexed
// by the 1-based number held in payment records.
std::vector<const Record*> inTableOrder(const ReturnData& d, int table) {
  std::vector<const Record*> v;
  for (const auto& r : d.records(table)) v.push_back(&r);
  return v;
}

// One line of the exempt-income and exclusive-income lists.
struct IncomeLine {
  // Text printed at column 0; the padding inside the literals lines up the dotted labels.
  const char* label;
  // Name passed to value(), so five-character I3_/I4_ names come from the computation and longer
  // names from the stored record.
  const char* field;   // IMP01 field (or the summary line)
  // When non-empty, the line prints the stored value of `field` at column 49 and of this field at
  // column 64.
  const char* second;  // two-value lines: the second field ("" for 0)
  // Index into detailField(); zero prints no payer list under the line.
  int detail;          // payer detail mode, 0 none
};

}  // namespace

// Holds all page state for one declaration; every section writes through say()/line() at row QLIN,
// and page breaks go through PULA_PAG or CABEC_PAG so the header is reprinted.
struct DeclarationPrinter::Impl {
  DeclarationPrinter& self;
  PrintDevice& dev;
  const PageSettings& s;
  Contributor who;
  // Either record may be absent; the R/T accessors then return empty texts, zero values and empty
  // dates instead of dereferencing.
  const Record* reg;    // IMP09
  const Record* tot;    // IMP01
  // Row where the next say() writes; CABEC_PAG resets it to 0 and leaves it at 6 after the header,
  // and outside producers change it through DeclarationPrinter::QLIN().
  int QLIN = 0;
  // Page number to callback, consulted by FOLHA for any page it does not build itself; setProducer
  // overwrites an earlier entry for the same page.
  std::map<int, std::function<void(DeclarationPrinter&)>> producers;
  // Called by PAGINA4 in place of the patrimonial block when limpBal() is true; an empty function
  // prints nothing there.
  std::function<void(DeclarationPrinter&)> balance;
  // Filled by LISTA_DEPEN, so when page 1 is not printed in the same run the list stays empty and
  // REL_PAGAMENTO omits the dependant name line.
  std::vector<std::string> dependantNames;  // for the payments' "Nome do dependente"

  // reg and tot are taken once here from records 9 and 1 of the data and are not refreshed
  // afterwards.
  Impl(DeclarationPrinter& o, PrintDevice& d, const PageSettings& st, const Contributor& c)
      : self(o), dev(d), s(st), who(c), reg(c.data->single(9)), tot(c.data->single(1)) {}

  // ---- values -----------------------------------------------------------------------------
  std::string R(std::string_view f) const { return reg ? reg->str(f) : ""; }
  std::string T(std::string_view f) const { return tot ? tot->str(f) : ""; }
  Decimal RN(std::string_view f) const { return reg ? reg->num(f) : Decimal(); }
  Decimal TN(std::string_view f) const { return tot ? tot->num(f) : Decimal(); }
  Date TD(std::string_view f) const { return tot ? tot->date(f) : Date(); }
  // Dereferences who.calc without a check, so every section that reads computed values needs a
  // computation attached to the contributor.
  const tax::CalcResult& calc() const { return *who.calc; }
  // Reads entry n of the computed I13 array; the summary, exempt and exclusive totals and the
  // tax-paid block all come from here, not from the stored record.
  Decimal I13(int n) const { return calc().I13[size_t(n)]; }
  // Builds a four-digit year from a two-digit setting: "24" becomes "2024".
  std::string year(const std::string& two) const { return "20" + two; }
  bool finalEstate() const { return T("DecFinal") == "S"; }
  bool departure() const { return T("DecSaida") == "S"; }
  // Returns an empty name both when no country table is attached and when the code is not in it.
  std::string country(const std::string& code) const {
    if (!who.countries) return "";
    auto it = who.countries->find(code);
    return it == who.countries->end() ? "" : it->second;
  }

  // ---- output -----------------------------------------------------------------------------
  std::string div1() const { return std::string(s.naoDos ? 80 : 79, '-'); }
  std::string div2() const { return std::string(s.naoDos ? 135 : 132, '-'); }
  std::string div3() const { return std::string(105, '-'); }
  // say() writes at the current row without advancing it; several say() calls followed by ++QLIN
  // build one printed row from pieces at fixed columns.
  void say(int col, const std::string& text) { dev.say(QLIN, col, text); }
  void line(const std::string& text) {
    say(0, text);
    ++QLIN;
  }
  void normal() { dev.pitch(false); }
  void condensed() { dev.pitch(true); }
  // A block title and the divider of the pitch in use.
  void title(const std::string& text, bool isCondensed, const std::string& right = "", int rightCol = 61) {
    // A title occupies two rows: the text with an optional right-aligned note at rightCol, then
    // the divider for the given pitch.
    say(0, text);
    if (!right.empty()) say(rightCol, right);
    ++QLIN;
    line(isCondensed ? div2() : div1());
  }
  // Ends the page: a blank on the next line, then row 0 (FF CR). Nothing when the device is
  // already at the top of an empty page, so no blank page comes out.
  void endPage() {
    // QLIN is reset even when nothing is printed, so a header that follows still starts at row 0.
    if (dev.row() == 0 && dev.column() == 0) {
      QLIN = 0;
      return;
    }
    // The blank is written on the row below the device's own position, not below QLIN, so the
    // break follows whatever was last printed.
    dev.say(dev.row() + 1, 0, " ");
    QLIN = 0;
    dev.moveTo(0, 0);
  }

  // Any nonzero kind first ends the current page; the value itself is only tested against zero.
  // The header is six rows, so QLIN is 6 when the optional columns callback runs and reprints a
  // block's column heading.
  void CABEC_PAG(int kind, const std::function<void()>& columns = {}) {
    if (kind != 0) endPage();
    QLIN = 0;
    dev.moveTo(0, 0);
    normal();
    line(div1());
    line("Nome: " + trimBlanks(R("NOMECONTR")));
    // The header falls back to the CPF of the contributor data when the identification record has
    // none.
    say(0, "CPF: " + cpfText(R("CPF").empty() ? who.data->cpf : R("CPF")));
    say(44, "IMPOSTO DE RENDA - PESSOA FISICA");
    ++QLIN;
    // When both flags are set, the final-estate title wins over the departure title.
    say(0, finalEstate() ? "DECLARACAO DE FINAL DE ESPOLIO"
           : departure() ? "DECLARACAO DE SAIDA DEFINITIVA"
                         : "DECLARACAO DE AJUSTE ANUAL");
    say(44, "EXERCICIO " + year(s.CANOATUAL) + " Ano-Calendario " + year(s.CANOANTER));
    ++QLIN;
    line("Atualizado no dia " + dateText(reg ? reg->date("DATAFIM") : Date()) + " - " + R("HORAFIM"));
    line(div1());
    if (columns) columns();
  }
  // Returns false when n more rows still fit: with NROLINHAS 60, QLIN 56 and n 5, 61 > 60 forces a
  // break. The header always restores normal pitch, so callers that print condensed select it
  // again afterwards.
  bool PULA_PAG(int n, const std::function<void()>& again = {}) {
    if (QLIN + n <= s.NROLINHAS) return false;
    endPage();
    CABEC_PAG(0);
    if (again) again();
    return true;
  }

  // ---- identification (condensed) ---------------------------------------------------------
  void IDENTIFICA() {
    // The identification block is printed condensed; its column positions only fit the condensed
    // line width.
    condensed();
    title("IDENTIFICACAO DO CONTRIBUINTE", true);
    say(0, "CPF: " + cpfText(who.data->cpf));
    say(38, "Nome: " + trimBlanks(R("NOMECONTR")));
    say(102, "Status: " + screen::formatNumber(RN("ESTATUS"), "@z 99"));
    say(112, R("NOMEAG"));
    ++QLIN;
    say(0, "Data de nascimento: " + dateText(reg ? reg->date("NASCIMENTO") : Date()));
    say(38, "Titulo Eleitoral: " + (R("TITULO").empty() ? "" : screen::formatText(R("TITULO"), "@R !!!!!!!!!!!-!!")));
    ++QLIN;
    line("Houve mudanca de endereco? " + yesNo(R("NOVOEND")));
    std::string addr = "Endereco:";
    // Empty parts are left out, but the comma literal is never empty, so it always appears between
    // street and number.
    for (const std::string& part : {R("TIPOEND"), R("ENDERECO"), std::string(","), R("NUMERO")})
      if (!part.empty()) addr += "  " + part;
    say(0, addr);
    say(94, "Complemento: " + R("COMPLEM"));
    ++QLIN;
    // UF "EX" switches the address to foreign form: country and foreign code instead of the state,
    // a ZIP label and DDI instead of DDD.
    bool abroad = R("UF") == "EX";
    say(0, "Bairro/Distrito: " + R("BAIRRO"));
    say(38, "Municipio: " + R("MUNICIPIO"));
    if (!abroad) {
      say(120, "UF: " + R("UF"));
    } else {
      say(107, "Pais: " + R("CODPAIS"));
      say(116, "Cod. Ext: " + R("CODEMB"));
    }
    ++QLIN;
    say(0, std::string(abroad ? "ZIP: " : "CEP: ") + masked(R("CEP"), "@r 99999-999"));
    std::string ddd = R("DDDTEL").empty() ? "" : "(" + R("DDDTEL") + ") ";
    const std::string phone = R("TELEFO");
    // The mask is chosen by length: an 8-character number gets the four-four mask, any other
    // length the other picture; a number that is not all digits prints as typed.
    say(38, std::string("DD") + (abroad ? "I" : "D") + "/Telefone: " + ddd +
                masked(phone, phone.size() == 8 ? "@R 9999-9999" : "@R #9999-9999"));
    std::string cel = R("DDDFAX").empty() ? "" : "(" + R("DDDFAX") + ") ";
    say(69, "DDD/Celular: " + cel + R("TELCELU"));
    ++QLIN;
    line("Correio Eletronico(e-mail): " + R("EMAIL"));
    line("Natureza da ocupacao: " + R("CODAT") + "  " + R("DESCRAT"));
    line("Ocupacao principal: " + R("CDPRO") + "  " + R("OCUPACAO"));
    say(0, "Registro Profissional: " + R("REGPROF"));
    say(44, "Nit/Pis/Pasep: " + R("NIT_TIT"));
    ++QLIN;
    say(0, std::string(finalEstate() ? "CPF do Meeiro: " : "  CPF conjuge: ") + cpfText(R("CPFCONJU")));
    say(54, "Retificadora? " + (R("RETIFICA") == "S" ? "SIM Numero do recibo da declaracao anterior: " +
                                                           masked(R("NRORECIBO"), "@R 99.99.99.99.99-99")
                                                     : std::string("NAO")));
    ++QLIN;
    say(0, "Numero do ultimo recibo de " + year(s.CANOANTER) + ": " + masked(R("RECIBOANT"), "@R 99.99.99.99.99-99"));
    say(53, "Numero do recibo de " + year(s.CANOATUAL) + ": " + masked(R("RECIBOATU"), "@R 99.99.99.99.99-99"));
    ++QLIN;
    // Bank details appear here only for a complete computation and the listed print settings; the
    // summary page prints its own bank block.
    if (calc().complete() && (s.QUEIMP == 2 || s.QUEPAG == 1 || s.QUEPAG == 9)) {
      static const char* const kinds[] = {"", "Tipo Conta corrente", "Tipo Conta poupanca", "Tipo Conta pagamento"};
      // TIPOCONTA 1 to 3 picks an account kind; any other value prints nothing, so no out-of-range
      // index reaches the array.
      long k = RN("TIPOCONTA").toInt();
      line("Banco " + R("BANCO") + "  Agencia " + R("AGENCIA") + "  " + (k >= 1 && k <= 3 ? kinds[k] : "") +
           "  Nro. Conta " + R("CONTACO") + "  Deb. Automatico " + yesNo(R("DEBITAUT")));
    }
  }

  // ---- estate and departure (normal pitch) ------------------------------------------------
  void estateAndExit() {
    // At most one of the two blocks prints, since final estate is tested first and departure only
    // in the else branch.
    normal();
    if (finalEstate()) {
      line("ESPOLIO");
      line("INDENTIFICACAO DO INTERESSADO COMO PODERES DE INVENTARIANTE");
      say(0, "CPF " + cpfText(T("CpfInvent")));
      say(21, "Nome " + T("NomInvent"));
      ++QLIN;
      line("Endereco " + T("EndInvent"));
      // DecJudi "S" prints the court decision; any other value, including empty, prints the
      // public-deed details.
      if (T("DecJudi") == "S") {
        line("INFORMACOES SOBRE A DECISAO JUDICIAL");
        say(0, "Nro processo judicial " + T("nroProces"));
        say(48, "Comarca " + T("Comarca"));
        ++QLIN;
        say(0, "Identificacao da Vara Civel " + T("VaraCivil"));
        say(53, "UF " + T("UFProces"));
        ++QLIN;
        say(0, "Data da decisao Judicial " + dateText(TD("DataParti")));
        say(37, "Data do transito em Julgado " + dateText(TD("Datadecis")));
        ++QLIN;
      } else {
        line("INFORMACOES SOBRE A ESCRITURA PUBLICA");
        say(0, "CNPJ do Cartorio " + masked(T("CnpjCarto"), "@r 99.999.999/9999-99"));
        say(40, "Data da Lavratura " + dateText(TD("DataLavra")));
        ++QLIN;
        // The registry's name is cut to 63 characters so it fits one normal-pitch line.
        line("Nome do Cartorio " + leftChars(T("NomeCarto"), 63));
        say(0, "Livro " + screen::formatNumber(TN("Livrcarto"), "@z 9999999"));
        say(16, "Folha " + screen::formatNumber(TN("FolhCarto"), "@z 9999999"));
        ++QLIN;
        say(0, "Municipio " + T("MuniCarto"));
        say(41, "UF " + T("UFProces"));
        ++QLIN;
      }
    } else if (departure()) {
      line("SAIDA");
      line("INDENTIFICACAO DO PROCURADOR");
      say(0, "CPF " + cpfText(T("CpfInvent")));
      say(21, "Nome " + T("NomInvent"));
      ++QLIN;
      line("Endereco " + T("EndInvent"));
      line("Data da caracterizacao da condicao de nao residente " + dateText(TD("DataSaida")));
      line("Data da caracterizacao da condicao de residente no pais " + dateText(TD("Datadecis")));
    }
  }

  // ---- dependants, alimony recipients, heirs (condensed) ----------------------------------
  void LISTA_DEPEN() {
    // Condensed is selected before and after the page check because a break reprints the header in
    // normal pitch.
    condensed();
    PULA_PAG(6);
    condensed();
    // Table 3 holds dependants, alimony recipients and heirs together, told apart only by
    // CODIDEPEN: dependants print for any code except 98, 99 and 100, alimony recipients for 97,
    // 98, 99 and above 100, heirs for exactly 100.
    const auto people = inTableOrder(*who.data, 3);
    dependantNames.clear();
    // Every non-heir goes into dependantNames in stored order, alimony recipients included, so
    // payment record I6_6 = 3 names the third non-heir of the table.
    for (const Record* p : people)
      if (p->num("CODIDEPEN") != Decimal(100)) dependantNames.push_back(p->str("NOMEDEPEN"));

    auto depColumns = [&] {
      condensed();
      title("DEPENDENTES ", true);
      say(0, "CODIGO");
      say(30, "NOME");
      say(85, "DATA DE NASCIMENTO");
      say(119, "CPF");
      ++QLIN;
    };
    depColumns();
    int n = 0;
    for (const Record* p : people) {
      long code = p->num("CODIDEPEN").toInt();
      if (code == 100 || code == 98 || code == 99) continue;
      say(5, screen::formatNumber(p->num("CODIDEPEN"), "@z 99"));
      say(11, p->str("NOMEDEPEN"));
      say(90, dateText(p->date("DATADEPEN")));
      say(117, cpfText(p->str("CPFDEPEN")));
      ++QLIN;
      ++n;
      // The break comes once the last row is reached: with NROLINHAS 60, the row that makes QLIN
      // 60 triggers it. CABEC_PAG(2) ends the page and reprints the dependants' column heading.
      if (QLIN > s.NROLINHAS - 1) CABEC_PAG(2, depColumns);
    }
    if (n == 0) line("Sem informacoes");

    PULA_PAG(5);
    auto alimColumns = [&] {
      condensed();
      title("ALIMENTANDOS", true);
      say(1, "NOME");
      say(70, "RESIDENTE");
      say(85, "DATA DE NASCIMENTO");
      say(119, "CPF");
      ++QLIN;
    };
    alimColumns();
    n = 0;
    for (const Record* p : people) {
      long code = p->num("CODIDEPEN").toInt();
      if (code < 97 || code == 100) continue;
      say(1, p->str("NOMEDEPEN"));
      // Code 98 is the only one shown as living abroad; every other printed code shows "No
      // Brasil".
      say(70, code == 98 ? "No Exterior" : "No Brasil");
      say(90, dateText(p->date("DATADEPEN")));
      say(117, cpfText(p->str("CPFDEPEN")));
      ++QLIN;
      ++n;
      if (QLIN > s.NROLINHAS - 1) CABEC_PAG(7, alimColumns);
    }
    if (n == 0) line("Sem informacoes");

    if (finalEstate()) {
      PULA_PAG(5);
      condensed();
      title("HERDEIROS", true);
      say(0, "CPF/CNPJ");
      say(50, "NOME");
      ++QLIN;
      n = 0;
      for (const Record* p : people) {
        if (p->num("CODIDEPEN") != Decimal(100)) continue;
        std::string doc = p->str("CPFHERDE");
        // A 14-character document is masked as a CNPJ; any other length goes through the CPF mask.
        say(0, doc.size() == 14 ? masked(doc, "@r 99.999.999/9999-99") : cpfText(doc));
        say(50, p->str("NOMEDEPEN"));
        ++QLIN;
        ++n;
        // Heirs break pages without reprinting their heading, and the pitch is reselected after
        // each row in case the break switched to normal.
        PULA_PAG(2);
        condensed();
      }
      if (n == 0) line("Sem informacoes");
    }
  }

  // ---- income from legal entities (condensed) ---------------------------------------------
  std::vector<const Record*> income() const {
    // Table 2 is sorted by DT_LC on every call, so each section that loops over income() rebuilds
    // and sorts it again.
    return ordered(*who.data, 2, [](const Record& r) { return r.date("DT_LC"); });
  }

  // Runs twice over the legal-entity income, first for records with I1_1 "J" (holder) and then "D"
  // (dependants), each with its own heading and totals.
  void TRIBUPJ0() {
    for (const char* pass : {"J", "D"}) {
      const bool holder = std::string(pass) == "J";
      auto heading = [&] {
        condensed();
        title(std::string("RENDIMENTOS TRIBUTAVEIS RECEBIDOS DE PESSOAS JURIDICAS PELO") +
                  (holder ? " TITULAR" : "S DEPENDENTES"),
              true);
      };
      auto columns = [&] {
        line("       NOME DA FONTE PAGADORA                     RENDIMENTO     CONTR.PREVID.  IMPOSTO NA FONTE       "
             "13ro SALARIO        IRRF 13ro");
      };
      heading();
      Decimal groupIncome;
      // The group test adds I1_4 and I1_18; under QUEIMP 1 a group where both add to zero prints
      // only "Sem informacoes" and skips its columns and totals.
      for (const Record* r : income())
        if (r->str("I1_1") == pass) groupIncome += r->num("I1_4") + r->num("I1_18");
      if (s.QUEIMP == 1 && groupIncome.isZero()) {
        line("Sem informacoes");
        PULA_PAG(5);
        continue;
      }
      columns();
      // With skipZero, a record whose I1_4, I1_5, I1_6 and I1_7 add to zero is left out even when
      // it holds other values.
      const bool skipZero = s.QUEIMP == 1 || (s.QUEIMP == 2 && s.IMPTUDO == "N");
      std::array<Decimal, 5> sums{};
      for (const Record* r : income()) {
        if (r->str("I1_1") != pass) continue;
        if (skipZero && (r->num("I1_4") + r->num("I1_5") + r->num("I1_6") + r->num("I1_7")).isZero()) continue;
        // A row also needs a positive I1_4 or I1_18, or, in the holder pass only, a non-empty
        // I1_3; otherwise it is skipped.
        if (!(r->num("I1_4") > Decimal() || r->num("I1_18") > Decimal() || (holder && !r->str("I1_3").empty())))
          continue;
        // Values and column positions are paired by index, so the printed order (I1_4, I1_6, I1_5,
        // I1_7, I1_39) must match the heading text; the sums cover printed rows only.
        const char* fields[] = {"I1_4", "I1_6", "I1_5", "I1_7", "I1_39"};
        const int cols[] = {46, 64, 81, 102, 117};
        say(1, leftChars(r->str("I1_2"), 40));
        for (int i = 0; i < 5; ++i) {
          say(cols[i], money(r->num(fields[i])));
          sums[size_t(i)] += r->num(fields[i]);
        }
        ++QLIN;
        say(5, "CNPJ/CPF:");
        say(16, r->str("I1_3"));
        ++QLIN;
        if (!holder) {
          say(10, "CPF do dependente:");
          say(31, cpfText(r->str("I1_8")));
          ++QLIN;
        }
        // Four rows are reserved because the next record can take three (values, document,
        // dependant CPF); a break repeats the heading and columns.
        PULA_PAG(4, [&] { heading(); columns(); });
      }
      say(1, "TOTAIS");
      const int cols[] = {45, 63, 80, 101, 116};
      for (int i = 0; i < 5; ++i) say(cols[i], total(sums[size_t(i)]));
      ++QLIN;
      PULA_PAG(5);
    }
  }

  // ---- monthly income from individuals and abroad (normal pitch) --------------------------
  void QUADRO2() {
    // One block per record of table 12; with no records the loop runs once over a
    // default-constructed Record, and dep is then empty, so the block is titled for the holder.
    std::vector<const Record*> tables = inTableOrder(*who.data, 12);
    static const Record none;
    if (tables.empty()) tables.push_back(&none);
    for (const Record* t : tables) {
      const std::string dep = t == &none ? "" : t->str("CPFdepen");
      normal();
      PULA_PAG(19);
      normal();
      title(std::string("RENDIMENTOS TRIBUTAVEIS RECEBIDO DE P. FISICAS E EXTERIOR PELO") +
                (dep.empty() ? " TITULAR" : "S DEPENDENTES"),
            false);
      if (!dep.empty()) line("Rendimentos do dependente CPF" + cpfText(dep));
      bool allZero = true;
      // The all-zero test covers 12 months by 6 columns, each field named by monthFieldName from
      // "I2_<column>" and the month.
      for (int m = 1; m <= 12; ++m)
        for (int c = 1; c <= 6; ++c) allZero = allZero && t->num(tax::monthFieldName("I2_" + std::to_string(c), m)).isZero();
      if (s.QUEIMP == 1 && allZero) {
        line("Sem Informacoes");
        continue;
      }
      // SO_REC moves the asterisk from the "LEAO DEV." heading to "LEAO PAGO"; a missing totals
      // record counts as false.
      const bool soRec = tot && tot->logical("SO_REC");
      line(std::string("  MES  PES. FISICA  EXTERIOR   LIVRO CAIXA ") + (dep.empty() ? "DEP+PRE+PEN" : "PREVIDENCIA") +
           "   LEAO PAGO" + (soRec ? "*" : " ") + " LEAO DEV." + (soRec ? " " : "*") + "  ");
      std::array<Decimal, 7> sums{};
      for (int m = 1; m <= 12; ++m) {
        // Months below 10 get a leading zero, so month 3 prints "03-MAR".
        say(0, (m < 10 ? "0" : "") + std::to_string(m) + "-" + MONTHS[m - 1]);
        for (int c = 1; c <= 6; ++c) {
          Decimal v = t->num(tax::monthFieldName("I2_" + std::to_string(c), m));
          // Column c starts at 7 + 12 × (c − 1): column 1 at 7, column 6 at 67.
          say(7 + 12 * (c - 1), monthly(v));
          // sums is indexed 1 to 6 to match the column number; slot 0 stays unused.
          sums[size_t(c)] += v;
        }
        ++QLIN;
      }
      say(0, "TOTAIS");
      // The totals row leaves the fourth column blank; its sum is still accumulated.
      for (int c = 1; c <= 6; ++c)
        if (c != 4) say(7 + 12 * (c - 1), monthly(sums[size_t(c)]));
      ++QLIN;
    }
  }

  // ---- page 2: exempt and exclusive income with their payers (normal pitch) ---------------
  static const char* detailField(int mode) {
    // Mode 0 maps to no field and is never passed by incomeList; modes 1 to 21 select the income
    // field whose positive values are listed per payer.
    static const char* const f[] = {"",      "I1_29", "I1_30", "I1_15", "I1_17", "I1_18", "I1_37", "I1_16",
                                    "I1_23", "I1_31", "I1_13", "I1_14", "I1_24", "I1_25", "I1_26", "I1_27",
                                    "I1_28", "I1_9",  "I1_38", "I1_32", "I1_33", "I1_34"};
    return f[mode];
  }

  // Lists, once for the holder pass and once for the dependants pass, every income record with a
  // positive value in the mode's field; records with I1_1 "A" qualify in both passes.
  void payers(int mode, const std::function<void()>& blockTitle) {
    const char* field = detailField(mode);
    // Modes 14 to 16 print only CPF and value; mode 4 prints a two-row entry with the 13th-salary
    // value; the rest print CPF, CNPJ, payer and value on one row.
    const bool cpfOnly = mode >= 14 && mode <= 16;
    for (const char* pass : {"J", "D"}) {
      const bool holder = std::string(pass) == "J";
      std::vector<const Record*> rows;
      Decimal sum;
      for (const Record* r : income()) {
        std::string who1 = r->str("I1_1");
        if ((who1 == pass || who1 == "A") && r->num(field) > Decimal()) {
          rows.push_back(r);
          sum += r->num(field);
        }
      }
      // A pass with nothing positive prints nothing at all, not even the column heading.
      if (sum.isZero()) continue;
      auto columns = [&] {
        if (cpfOnly) line("                                  CPF                                 VALOR");
        else if (mode == 4) line("  CPF           CNPJ               Fonte Pagadora");
        else line("  CPF           CNPJ               Fonte Pagadora                     VALOR");
      };
      columns();
      for (const Record* r : rows) {
        // The CPF shown is the contributor's in the holder pass and the record's dependant CPF
        // (I1_8) in the dependants pass.
        std::string cpf = cpfText(holder ? who.data->cpf : r->str("I1_8"));
        Decimal v = r->num(field);
        if (cpfOnly) {
          say(31, cpf);
          say(61, money(v));
          ++QLIN;
        } else if (mode == 4) {
          say(0, cpf);
          say(16, r->str("I1_3"));
          say(35, leftChars(r->str("I1_2"), 43));
          ++QLIN;
          say(16, "Valor: " + money(v));
          say(40, "13ro Salario: " + money(r->num("I1_43")));
          ++QLIN;
        } else {
          say(0, cpf);
          say(16, r->str("I1_3"));
          say(35, leftChars(r->str("I1_2"), 25));
          // Values not above one hundredth (kOne/100 units) leave the value column blank while the
          // payer still prints.
          if (v > Decimal::fromUnits(Decimal::kOne / 100)) say(61, money(v));
          ++QLIN;
          // Modes 17 and 21 add a description row from I1_35.
          if (mode == 17 || mode == 21) {
            say(0, " Descricao:");
            say(14, r->str("I1_35"));
            ++QLIN;
          }
        }
        // Room for three rows is kept; after a break the block title and the payer columns are
        // printed again.
        PULA_PAG(3, [&] { blockTitle(); columns(); });
      }
    }
  }

  // Prints the fixed list of lines with their payer details, then a TOTAL that is the value passed
  // in, not a sum of the printed lines.
  void incomeList(const std::string& heading, const std::vector<IncomeLine>& lines, Decimal sum) {
    normal();
    PULA_PAG(5);
    normal();
    auto blockTitle = [&] { normal(); title(heading, false, "(Valores em Reais)"); };
    blockTitle();
    for (const IncomeLine& l : lines) {
      // Two-value lines and I3_04EXTR print stored values at columns 49 and 64; I3_04EXTR has no
      // second field, so its column 64 shows zero.
      if (*l.second || std::string(l.field) == "I3_04EXTR") {
        say(0, l.label);
        say(49, money(TN(l.field)));
        say(64, money(*l.second ? TN(l.second) : Decimal()));
      } else {
        say(0, l.label);
        // Single-value lines go through value(), so "I3_05" reads the computed I3[5] rather than
        // the stored field.
        say(64, money(value(l.field)));
      }
      ++QLIN;
      if (l.detail) payers(l.detail, blockTitle);
      // The page check runs after each line and its payers, so a break may fall between a line and
      // the next one but reprints the block title.
      PULA_PAG(4, blockTitle);
    }
    say(0, "TOTAL");
    say(63, total(sum));
    ++QLIN;
    normal();
    line(div1());
  }

  // A summary line by name ("I3_05", "I4_01", "I13_44") from the computation; other fields of
  // IMP01 as stored.
  Decimal value(const std::string& f) const {
    // Only five-character names with these prefixes come from the computation: "I4_10" reads
    // I4[10], while "I3_04GCPV" (nine characters) or "I13_44" (six) fall through to the stored
    // IMP01 field.
    if (f.size() == 5 && f.rfind("I3_", 0) == 0) return calc().I3[size_t(std::stoi(f.substr(3)))];
    if (f.size() == 5 && f.rfind("I4_", 0) == 0) return calc().I4[size_t(std::stoi(f.substr(3)))];
    return TN(f);
  }

  void exemptIncome() {
    // Detail modes tie each line to its payer list; the unnumbered capital-gain total line reads
    // I3_04, which value() takes from the computation.
    static const std::vector<IncomeLine> lines = {
        {"01.Bolsa de Estudo que nao representa Vantagem ou Servico     ", "I3_01", "", 1},
        {"02.Bolsa de estudo recebida como doacao por Medico residente  ", "I3_15", "", 12},
        {"03.Capital ou Premio de seguro pago por morte ou invalidez    ", "I3_02", "", 0},
        {"04.Indenizacoes por rescisao ou acidentes de trabalho,PDV,FGTS", "I3_03", "", 2},
        {"05.Ganho de capital Bens de pequeno valor ", "I3_04GCPV", "I3_04GCPVC", 0},
        {"06.Ganho de capital do unico Imovel       ", "I3_04UNIC", "I3_04UNICC", 0},
        {"07.Ganho de capital lei 1196 e/ou reducao ", "I3_04REDU", "I3_04REDUC", 0},
        {"08.Ganho de capital em moeda estrangeira  ", "I3_04EXTR", "", 0},
        {"              Total do Ganho de capital ............           ", "I3_04", "", 0},
        {"09.Lucros e dividendos recebidos pelo titular e dependentes    ", "I3_05", "", 3},
        {"10.Parcela isenta da reserva remunerada/aposentad.Maior 65 anos", "I3_06", "", 4},
        {"11.Pensao,aposentadoria ou reforma por molestia grave/invalidez", "I3_07", "", 5},
        {"12.Rendimentos de caderneta de poupanca e letras hipotecarias  ", "I3_08", "", 6},
        {"13.Rendimentos de Socio ou Titular de ME ou EPP exceto ProLabor", "I3_09", "", 7},
        {"14.Transferencia patrimonial  - doacoes e herancas             ", "I3_10", "", 8},
        {"15.Parcela isenta correspondente a atividade rural             ", "I3_11", "", 0},
        {"16.IR de anos anteriores compensado judicialmente nesse ano    ", "I3_12", "", 9},
        {"17.75% rend. recebido por servidor no exterior convertido R$   ", "I3_13", "", 10},
        {"18.Incorporacao de reservas ao capital/Bonificacao em acoes    ", "I3_14", "", 11},
        {"19.Transferencia patrimonial- meacoes,dissolucao soc.conjugal  ", "I3_17", "", 14},
        {"20.Ganhos liquido em mercado a vista na bolsa ate 20mil ao mes ", "I3_18", "", 15},
        {"21.Ganhos liquido em ouro, ativo financeiro ate 20mil ao mes   ", "I3_19", "", 16},
        {"22.Recuperacao de prejuizos em Renda Variavel                  ", "I3_20", "", 0},
        {"23.Rendimentos bruto ate 90% transp. carga,trator,terraplan.   ", "I3_21", "", 0},
        {"24.Rendimentos bruto ate 40% transporte de passageiros         ", "I3_22", "", 0},
        {"25.Restituicao do imposto de renda de anos anteriores          ", "I3_23", "", 0},
        {"26.Outros                                                      ", "I3_24", "", 17},
    };
    // The block total is computed I13 entry 44, the same value the summary page shows as exempt
    // income.
    incomeList("RENDIMENTOS ISENTOS E NAO-TRIBUTAVEIS", lines, I13(44));
  }

  void exclusiveIncome() {
    static const std::vector<IncomeLine> lines = {
        {"01.Decimo terceiro salario do Titular", "I4_01", "", 0},
        {"02.Ganhos de capital na alienacao de bens e ou direitos", "I4_02", "", 0},
        {"03.Ganhos na alienacao de bens/aplicacoes em moeda estrangeira", "I4_11", "", 0},
        {"04.Ganhos na alienacao em moeda estrangeira em especie", "I4_12", "", 0},
        {"05.Ganhos liquidos em renda variavel(bolsa,mercadorias,futuros)", "I4_03", "", 0},
        {"06.Rendimentos de aplicacoes financeiras", "I4_04", "", 18},
        {"07.Rendimentos recebido acumuladamente pelo titular", "I4_05", "", 0},
        {"08.Decimo terceiro salario dos Dependentes", "I4_06", "", 0},
        {"09.Rendimentos recebido acumuladamente pelos dependentes", "I4_07", "", 0},
        {"10.Juros Sobre Capital Proprio", "I4_08", "", 19},
        {"11.Participacao nos Lucros e Resultados", "I4_09", "", 20},
        {"12.Outros ", "I4_10", "", 21},
    };
    // The block total is computed I13 entry 45, which the summary page shows as exclusive income.
    incomeList("RENDIMENTOS SUJEITOS A TRIBUTACAO EXCLUSIVA /DEFINITIVA", lines, I13(45));
  }

  // Runs a holder pass (I1_1 "J") and a dependants pass (I1_1 "D") over income with I1_19
  // (suspended income) and I1_20 (judicial deposit).
  void suspended() {
    normal();
    for (const char* pass : {"J", "D"}) {
      const bool holder = std::string(pass) == "J";
      auto heading = [&] {
        normal();
        line("RENDIMENTOS TRIBUTAVEIS RECEBIDOS DE PESSOAS JURIDICAS");
        line(std::string(holder ? "PELO TITULAR " : "PELOS DEPENDENTES ") + "COM EXIGIBILIDADE SUSPENSA");
      };
      auto columns = [&] { line("NOME DA FONTE PAGADORA        CNPJ/CPF            REND.SUSPENSO   DEPOSITO JUD."); };
      heading();
      Decimal a, b;
      // The totals are summed before printing, over every record of the pass; rows with both
      // values zero add nothing, so they match the printed rows.
      for (const Record* r : income())
        if (r->str("I1_1") == pass) {
          a += r->num("I1_19");
          b += r->num("I1_20");
        }
      // A pass with both sums zero prints only "Sem informacoes" under its heading.
      if ((a + b).isZero()) {
        line("Sem informacoes");
        continue;
      }
      columns();
      for (const Record* r : income()) {
        if (r->str("I1_1") != pass || (r->num("I1_19").isZero() && r->num("I1_20").isZero())) continue;
        say(0, leftChars(r->str("I1_2"), 29));
        say(31, r->str("I1_3"));
        say(50, money(r->num("I1_19")));
        say(65, money(r->num("I1_20")));
        ++QLIN;
        PULA_PAG(7, [&] { heading(); columns(); });
      }
      say(1, "TOTAIS");
      say(49, total(a));
      say(64, total(b));
      ++QLIN;
    }
  }

  // Lists accumulated income: records with I1_1 "A", split by I1_11 "S" for the holder and "N" for
  // dependants.
  void cumulative() {
    for (const char* pass : {"S", "N"}) {
      const bool holder = std::string(pass) == "S";
      auto heading = [&] {
        condensed();
        title(std::string("RENDIMENTOS TRIBUTAVEIS RECEBIDOS DE P.JURIDICAS ACUMULADAMENTE DO") +
                  (holder ? " TITULAR " : "S DEPENDENTES "),
              true);
      };
      auto columns = [&] {
        line("       NOME DA FONTE PAGADORA               CNPJ/CPF               RENDIMENTO     CONTR.PREVID.    "
             "IMPOSTO NA FONTE        PENSAO");
      };
      heading();
      std::vector<const Record*> rows;
      Decimal sum;
      // Only I1_4 decides whether a pass has data; rows whose I1_4 is not positive are gathered
      // but skipped when printing.
      for (const Record* r : income())
        if (r->str("I1_1") == "A" && r->str("I1_11") == pass) {
          rows.push_back(r);
          sum += r->num("I1_4");
        }
      if (sum.isZero()) {
        line("Sem informacoes");
        continue;
      }
      columns();
      std::array<Decimal, 4> sums{};
      const char* fields[] = {"I1_4", "I1_6", "I1_5", "I1_12"};
      const int cols[] = {64, 81, 102, 117};
      for (const Record* r : rows) {
        if (!(r->num("I1_4") > Decimal())) continue;
        say(1, leftChars(r->str("I1_2"), 40));
        say(42, r->str("I1_3"));
        for (int i = 0; i < 4; ++i) {
          say(cols[i], money(r->num(fields[i])));
          sums[size_t(i)] += r->num(fields[i]);
        }
        ++QLIN;
        if (!holder) {
          say(1, "CPF do dependente: " + cpfText(r->str("I1_8")));
          ++QLIN;
        }
        // TIPOCR "S" prints "Ajuste" and any other value "Exclusiva"; the tax line below is added
        // only for exactly "N", so an empty TIPOCR prints "Exclusiva" without it.
        std::string l = "Tributado " + std::string(r->str("TIPOCR") == "S" ? "Ajuste" : "Exclusiva") +
                        "   Recebimento " + dateText(r->date("DT_LC")) + "   Nro. Meses " +
                        screen::formatNumber(r->num("I1_21"), "@Z 999.9");
        if (r->str("TIPOCR") == "N") l += "   Imposto devido RRA " + money(r->num("I1_20"));
        say(1, l);
        ++QLIN;
        PULA_PAG(7, [&] { heading(); columns(); });
      }
      say(1, "TOTAIS");
      // Totals start one column left of the row values to fit the wider total picture.
      for (int i = 0; i < 4; ++i) say(cols[i] - 1, total(sums[size_t(i)]));
      ++QLIN;
      PULA_PAG(5);
    }
  }

  // Shows computed I13 entries 31 and 32; PAGINA2 calls it only under QUEIMP 1.
  void taxPaid() {
    condensed();
    title("IMPOSTO PAGO", true, "(Valores em Reais)");
    say(0, "Imposto Complementar:");
    say(24, money(I13(31)));
    say(39, "Imposto Pago no Exterior:");
    say(65, money(I13(32)));
    ++QLIN;
  }

  // Payment codes are matched inclusively: from 1 to 99 takes every code in that range; rows are
  // sorted by code, keeping stored order within one code.
  void REL_PAGAMENTO(int from, int to) {
    auto rows = ordered(*who.data, 6, [](const Record& r) { return r.num("I6_3"); });
    std::vector<const Record*> chosen;
    for (const Record* r : rows) {
      long code = r->num("I6_3").toInt();
      if (code >= from && code <= to) chosen.push_back(r);
    }
    auto columns = [&] {
      condensed();
      title("PAGAMENTOS E DOACOES EFETUADOS ", true);
      line("CODIGO       NOME DO BENEFICIARIO                                 CPF ou CNPJ             VALOR PAGO     "
           "     PARC. NAO DEDUTIVEL");
    };
    // With CSOPAG "N" or empty, an empty selection prints nothing; with any other CSOPAG a header,
    // the columns and "Sem informacoes" still print.
    if (s.CSOPAG == "N" || s.CSOPAG.empty()) {
      if (chosen.empty()) return;
      CABEC_PAG(0);
    } else if (chosen.empty()) {
      CABEC_PAG(0);
      columns();
      line("Sem informacoes");
      return;
    }
    columns();
    for (const Record* r : chosen) {
      say(0, screen::formatNumber(r->num("I6_3"), "@ 99"));
      say(8, r->str("I6_1"));
      say(65, r->str("I6_2"));
      say(88, money(r->num("I6_4")));
      say(117, money(r->num("I6_5")));
      ++QLIN;
      long dep = r->num("I6_6").toInt();
      // Only code-2 payments carry a dependant name, and only when I6_6 is between 1 and the size
      // of dependantNames; any other number prints no name row.
      if (r->num("I6_3") == Decimal(2) && dep >= 1 && dep <= long(dependantNames.size())) {
        say(8, "Nome do dependente/alimentando:");
        say(41, dependantNames[size_t(dep - 1)]);
        ++QLIN;
      }
      // Breaks when the last row is reached; CABEC_PAG(6) ends the page and reprints the payment
      // columns.
      if (QLIN > s.NROLINHAS - 1) CABEC_PAG(6, columns);
    }
  }

  // ---- page 3: assets, debts, spouse, estate administrator --------------------------------
  // Items that run over several records with the same number: the texts joined, the values of
  // the record that has them.
  struct Item {
    // Record whose values and codes are printed for the item; joinItems sets it for every item it
    // creates.
    const Record* values = nullptr;
    // Descriptions of all records of the item, joined with single spaces, empty ones skipped.
    std::string text;
    long number = 0;
  };
  // True when any of the listed fields is nonzero in the item's chosen record.
  static bool itemHasValues(const Item& it, const std::vector<const char*>& fields) {
    for (const char* f : fields)
      if (!it.values->num(f).isZero()) return true;
    return false;
  }
  // Merges consecutive records with the same number, so it needs rows already grouped by that
  // number: records numbered 3, 3, 4 with texts "CASA", "RUA X", "CARRO" give item 3 "CASA RUA X"
  // and item 4 "CARRO".
  static std::vector<Item> joinItems(const std::vector<const Record*>& rows, const char* numberField,
                                     const char* textField, const std::vector<const char*>& valueFields) {
    std::vector<Item> out;
    for (const Record* r : rows) {
      long n = r->num(numberField).toInt();
      bool hasValues = false;
      for (const char* f : valueFields) hasValues = hasValues || !r->num(f).isZero();
      if (out.empty() || out.back().number != n) out.push_back(Item{nullptr, "", n});
      Item& it = out.back();
      std::string t = r->str(textField);
      if (!t.empty()) it.text += (it.text.empty() ? "" : " ") + t;
      // The first record stands for the item until one with values comes.
      if (!it.values || (hasValues && !itemHasValues(it, valueFields))) it.values = r;
    }
    return out;
  }

  // Headings for the two value columns: final estate and departure replace the second date, and
  // the first heading's length (14, 13 or 12 characters) decides its column below.
  std::pair<std::string, std::string> yearHeadings() const {
    if (finalEstate()) return {" Data Partilha", " Val. Transf. "};
    if (departure()) return {" 31/12/" + year(s.CANOANTES) + "  ", " Dt.Nao Resid."};
    return {" 31/12/" + year(s.CANOANTES) + " ", " 31/12/" + year(s.CANOANTER) + " "};
  }

  void RASCBENS() {
    // The totals run over every record of table 4, so the final TOTAL covers all assets even when
    // a selection prints only some.
    auto rows = ordered(*who.data, 4, [](const Record& r) { return r.num("I7_0"); });
    Decimal prev, cur;
    for (const Record* r : rows) {
      prev += r->num("I7_3");
      cur += r->num("I7_4");
    }
    // A selection mode is read from CSOPAG only when QUEPAG is 8; a non-numeric or zero CSOPAG
    // gives 0, raised to 1, which prints all.
    const int choice = s.QUEPAG == 8 ? std::max(1, std::atoi(s.CSOPAG.c_str())) : 1;
    // Mode 2 keeps records whose group is within NDESINI..NDESFIM, mode 3 those whose JA_FEZ is
    // not "S", and any other mode keeps everything.
    auto selected = [&](const Record& r) {
      if (choice == 2) {
        int g = std::atoi(r.str("GRPO").c_str());
        return g >= s.NDESINI && g <= s.NDESFIM;
      }
      if (choice == 3) return r.str("JA_FEZ") != "S";
      return true;
    };
    std::vector<const Record*> chosen;
    for (const Record* r : rows)
      if (selected(*r)) chosen.push_back(r);
    // Selected items keep their continuation records.
    if (choice != 1) {
      // Every record of the table is kept, in sorted order, if any chosen record has the same
      // I7_1, so an item whose first record qualifies brings along its other records.
      std::vector<const Record*> all;
      for (const Record* r : rows)
        for (const Record* c : chosen)
          if (c->num("I7_1") == r->num("I7_1")) {
            all.push_back(r);
            break;
          }
      chosen = all;
    }
    condensed();
    say(0, "DECLARACAO DE BENS E DIREITOS");
    ++QLIN;
    line(div3());
    if (chosen.empty()) {
      // The empty message names the selection that found nothing.
      line(choice == 2 ? "Sem Bens na condicao pedida! " : choice == 3 ? "Sem Bens com pendencia!" : "Sem Bens na declaracao ");
      return;
    }
    // The headings are copied into the lambda so the columns can be reprinted after each page
    // break.
    auto [h1, h2] = yearHeadings();
    auto columns = [&, h1 = h1, h2 = h2] {
      condensed();
      say(115, "SITUACAO EM");
      ++QLIN;
      say(0, "ITEM Grp Cod");
      say(32, "DISCRIMINACAO");
      say(h1.size() > 12 ? 105 : 106, h1);  // the 14-column headings do not run into the next one
      say(119, h2);
      ++QLIN;
    };
    columns();
    Decimal runPrev, runCur;
    for (const Item& it : joinItems(chosen, "I7_1", "I7_2", {"I7_3", "I7_4"})) {
      const Record& v = *it.values;
      // An item with both values zero prints its country differently below.
      const bool hasValues = !(v.num("I7_3").isZero() && v.num("I7_4").isZero());
      // The code joins group and asset code as digits: "01" and "01" give "0101", which atoi reads
      // as 101. Codes 101 to 199 take the property lines in assetDetails, which is why they need
      // five free rows instead of three.
      int code = std::atoi((v.str("GRPO") + v.str("CODB")).c_str());
      // A full page is checked before each line of the description, so that an item's details
      // stay with it and the subtotal counts the items printed.
      if (QLIN > s.NROLINHAS - ((code >= 101 && code <= 199) ? 5 : 3)) continuedAssets(runPrev, runCur, columns);
      auto parts = slices(it.text, 90);
      for (size_t i = 0; i < parts.size(); ++i) {
        // Later slices of a long description check the page again, and the item number is printed
        // only with the first slice.
        if (i > 0 && QLIN > s.NROLINHAS - 3) continuedAssets(runPrev, runCur, columns);
        if (i == 0) {
          say(0, screen::formatNumber(Decimal((long long)it.number), "@EZ 999"));
          say(5, v.str("GRPO"));
          say(9, v.str("CODB"));
        }
        say(13, parts[i]);
        // Values print only with the last slice, so a multi-row description shows its amounts on
        // its final row.
        if (i + 1 == parts.size()) {
          say(104, money(v.num("I7_3")));
          say(118, money(v.num("I7_4")));
        }
        ++QLIN;
      }
      // The running subtotals grow only after an item has finished printing.
      runPrev += v.num("I7_3");
      runCur += v.num("I7_4");
      std::string cc = trimBlanks(v.str("I7_8"));
      // A numeric country code above zero prints its name, preceded by the code when the item has
      // no values; otherwise, under QUEIMP 1 only, Brazil is printed.
      if (std::atoi(cc.c_str()) > 0) line("     " + (hasValues ? country(cc) : cc + " " + country(cc)));
      else if (s.QUEIMP == 1) line(hasValues ? "     BRASIL" : "     105 BRASIL");
      assetDetails(v, code);
      // Heirs' shares follow each asset only in a final-estate declaration.
      if (finalEstate()) heirShares(v);
    }
    say(0, "TOTAL ");
    say(104, money(prev));
    say(118, money(cur));
    ++QLIN;
  }

  // The subtotals are passed by value and printed before CABEC_PAG(3) ends the page and reprints
  // the asset columns.
  void continuedAssets(Decimal a, Decimal b, const std::function<void()>& columns) {
    say(0, "SUBTOTAL");
    say(104, money(a));
    say(118, money(b));
    ++QLIN;
    CABEC_PAG(3, columns);
  }

  // Adds the detail rows for an asset code: a few codes print one identifier row and return; codes
  // 101 to 199 print the property block; any other code prints nothing.
  void assetDetails(const Record& v, int code) {
    auto doc = [&](const char* label) { line("     " + std::string(label) + " " + v.str("CPF_CNPJ")); };
    std::string acq = "Data Aquisicao: " + dateText(v.date("DATA_IMO"));
    switch (code) {
      case 201: line("     Nro. do Renavam: " + v.str("RENAVAM") + "   " + acq); return;
      case 202: line("     Nro. do Registro da Aeronave: " + v.str("REG_AVI") + "   " + acq); return;
      case 203: line("     Nro. do Registro da Embarcacao: " + v.str("REG_BAR") + "   " + acq); return;
      case 302: doc("CNPJ da Empresa:"); return;
      case 401: case 601:
        line("     Agencia: " + v.str("AGENCBAN") + "   Conta: " + v.str("CONTABAN") + "-" + v.str("DVBAN") +
             "   CNPJ: " + v.str("CPF_CNPJ"));
        return;
      case 501: case 502: doc("CPF ou CNPJ do Devedor:"); return;
      case 301: case 399: case 405: case 504: case 599: case 699: case 701: case 702: case 703: case 704:
      case 995: case 996: case 997:
        doc("CNPJ:");
        return;
      default: break;
    }
    if (code < 101 || code > 199) return;
    // Code 114 alone adds the NIRF row before the address.
    if (code == 114) line("     NIRF: " + v.str("REG_NIRF"));
    line("     LOGRADOURO " + v.str("ENDEIMO") + "  NRO. " + v.str("NUMIMO") + "  COMPL. " + v.str("COMPIMO") +
         "  BAIRRO " + v.str("BAIRIMO"));
    line("     UF " + v.str("UFIMO") + "  MUNICIPIO " + v.str("MUNICIMO") + "  CEP: " + masked(v.str("CEPIMO"), "@r 99999-999"));
    // UNIDADE "S" prints the area in square metres; any other value prints hectares.
    line("     Nro. IPTU " + v.str("REG_IPTU") + "  " + acq + "  AREA " + screen::formatNumber(v.num("AREAIMO"), "@ 999,999.9") +
         (v.str("UNIDADE") == "S" ? " m2" : " ha"));
    // "S" and "N" print the registry details; any other value prints blank boxes to be filled by
    // hand.
    std::string reg = v.str("REGISTRO");
    if (reg == "S")
      line("     REGISTRADO Sim  Nome do Cartorio: " + v.str("CARTORIO") + "  Matricula: " + v.str("MATRICU"));
    else if (reg == "N")
      line("     REGISTRADO Nao  Registro: " + v.str("LIVRORG"));
    else
      line("     REGISTRADO (  )Sim (  )Nao  Registro:   Nome do Cartorio:   Matricula:");
  }

  void heirShares(const Record& asset) {
    std::vector<const Record*> shares;
    // Shares are found by matching a table-20 REFEREN to the asset's I7_6; the whole table is
    // scanned for each asset.
    for (const auto& r : who.data->records(20))
      if (r.num("REFEREN") == asset.num("I7_6")) shares.push_back(&r);
    // No share heading is printed for an asset without shares.
    if (shares.empty()) return;
    line("     Nome                                       CPF/CNPJ            %Participacao");
    for (const Record* h : shares) {
      say(5, h->str("NOMEDEPEN"));
      say(48, h->str("CPFHERDE"));
      say(70, screen::formatNumber(h->num("PERCENT"), "@E 999.99"));
      ++QLIN;
    }
  }

  // Prints debts from table 5 sorted by I8_0; like the assets, its totals are summed over every
  // record before any row prints.
  void RASCDIV() {
    auto rows = ordered(*who.data, 5, [](const Record& r) { return r.num("I8_0"); });
    Decimal a, b, c;
    for (const Record* r : rows) {
      a += r->num("I8_3");
      b += r->num("I8_4");
      c += r->num("I8_7");
    }
    condensed();
    say(0, "DIVIDAS E ONUS REAIS");
    ++QLIN;
    line(div3());
    // Without records only the title, the divider and "Sem Informacoes" print.
    if (rows.empty()) {
      line("Sem Informacoes");
      return;
    }
    auto columns = [&] {
      condensed();
      // The first 92 dashes of the 105-character divider leave room for the "SITUACAO EM" heading
      // on the same row.
      say(0, div3().substr(0, 92));
      say(97, "SITUACAO EM         -----------------");
      ++QLIN;
      say(0, "ITEM CODIGO");
      say(32, "DISCRIMINACAO");
      say(92, "31/12/" + year(s.CANOANTES) + " ");
      say(105, finalEstate() ? " Data Partilha" : departure() ? " Dt.Nao Resid." : "31/12/" + year(s.CANOANTER) + " ");
      say(120, "Pagos no Ano");
      ++QLIN;
    };
    columns();
    Decimal ra, rb, rc;
    // Prints the running subtotals of the debts already printed, then ends the page and reprints
    // the columns.
    auto more = [&] {
      say(0, "SUBTOTAL");
      say(89, money(ra));
      say(104, money(rb));
      say(119, money(rc));
      ++QLIN;
      CABEC_PAG(4, columns);
    };
    for (const Item& it : joinItems(rows, "I8_1", "I8_2", {"I8_3", "I8_4", "I8_7"})) {
      const Record& v = *it.values;
      auto parts = slices(it.text, 75);
      for (size_t i = 0; i < parts.size(); ++i) {
        // Unlike the assets, the page check here runs before every slice including the first,
        // always keeping three rows free.
        if (QLIN > s.NROLINHAS - 3) more();
        if (i == 0) {
          say(0, screen::formatNumber(Decimal((long long)it.number), "@Z 999"));
          say(5, screen::formatNumber(v.num("I8_5"), "@EZ 99"));
        }
        say(12, parts[i]);
        if (i + 1 == parts.size()) {
          say(89, money(v.num("I8_3")));
          say(104, money(v.num("I8_4")));
          say(119, money(v.num("I8_7")));
        }
        ++QLIN;
      }
      ra += v.num("I8_3");
      rb += v.num("I8_4");
      rc += v.num("I8_7");
    }
    say(2, "TOTAL ");
    say(89, money(a));
    say(104, money(b));
    say(119, money(c));
    ++QLIN;
  }

  // CONJPAD "N" and "S" print different sets of the spouse's values from the identification
  // record; any other value, including empty, prints "Sem informacoes".
  void spouse() {
    condensed();
    title("INFORMACOES DO CONJUGE", true);
    auto row = [&](const std::string& label, Decimal v) {
      say(0, label);
      say(119, money(v));
      ++QLIN;
    };
    std::string pad = R("CONJPAD");
    if (pad == "N") {
      row("Base de calculo", RN("I13_1C"));
      row("Total do imposto pago", RN("I13_4C"));
      row("Rendimentos Isentos e nao-tributaveis", RN("I13_2C"));
      row("Rendimentos sujeitos a tributacao exclusiva", RN("I13_3C"));
      row("RESULTADO", RN("I9_2"));
    } else if (pad == "S") {
      row("Base de calculo do imposto devido", RN("I13_1C"));
      row("Imposto retido na Fonte", RN("I13_4C"));
      row("Carne-leao e imposto complementar", RN("I13_5C"));
      row("Rendimentos Isentos e nao-tributaveis", RN("I13_2C"));
      row("Rendimentos sujeitos a tributacao exclusiva (inclusive 13ro)", RN("I13_3C"));
      row("RESULTADO", RN("I9_2"));
    } else {
      line("Sem informacoes");
    }
  }

  // QUEPAG 7 forces a fresh sheet for page 3.
  void PAGINA3() {
    if (s.QUEPAG == 7) endPage();
    // QLIN 0 means nothing is on the current sheet, so the page header is printed before the
    // assets.
    if (QLIN == 0) CABEC_PAG(0);
    PULA_PAG(10);
    RASCBENS();
    // QUEPAG 8 prints the assets only, and also leaves the page open.
    if (s.QUEPAG == 8) return;
    PULA_PAG(10);
    RASCDIV();
    PULA_PAG(9);
    spouse();
    PULA_PAG(5);
    // The administrator block prints only for declarations that are not a final estate but still
    // have an administrator CPF.
    if (!finalEstate() && !T("CpfInvent").empty()) {
      condensed();
      title("DECLARACAO DE ESPOLIO ", true);
      say(0, "CPF do inventariante: " + cpfText(T("CpfInvent")));
      say(38, "Nome Inventariante: " + T("NomInvent"));
      ++QLIN;
      line("Endereco do inventariante: " + T("EndInvent"));
    }
    endPage();
  }

  // ---- pages 1 and 2 ------------------------------------------------------------------------
  void PAGINA1() {
    // Order matters: LISTA_DEPEN fills dependantNames, which page 2's payment list reads.
    CABEC_PAG(0);
    IDENTIFICA();
    estateAndExit();
    LISTA_DEPEN();
    TRIBUPJ0();
    QUADRO2();
    // QUEPAG 1 leaves the page open, so page 2 continues on the same sheet.
    if (s.QUEPAG != 1) endPage();
  }

  void PAGINA2() {
    // QUEPAG 7 with CSOPAG "N" prints only the payments with codes from NDESINI to NDESFIM, each
    // run of this page ending its own sheet.
    if (s.QUEPAG == 7 && s.CSOPAG == "N") {
      REL_PAGAMENTO(s.NDESINI, s.NDESFIM);
      endPage();
      return;
    }
    // QUEPAG 6 prints nothing for page 2.
    if (s.QUEPAG == 6) return;
    if (s.QUEPAG == 7) CABEC_PAG(0);
    if (QLIN == 0) CABEC_PAG(0);
    // From row 50 on, one blank row separates page 1's content from the exempt-income list.
    if (QLIN >= 50) ++QLIN;
    exemptIncome();
    exclusiveIncome();
    PULA_PAG(7);
    suspended();
    PULA_PAG(8);
    cumulative();
    PULA_PAG(5);
    if (s.QUEIMP == 1) taxPaid();
    // All payment codes 1 to 99 are listed here, including the code-2 dependant names.
    REL_PAGAMENTO(1, 99);
    normal();
    line(div1());
    // Only QUEPAG above 4 closes the sheet; lower values leave it open for the next page.
    if (s.QUEPAG > 4) endPage();
  }

  // ---- page 4: summary ----------------------------------------------------------------------
  void pair(const std::string& l, Decimal lv, const std::string& r = "", std::optional<Decimal> rv = {}) {
    // Left label at column 0 and its value at 24; right label at 40 and its value at 64. The right
    // value is optional, so a zero value passed in still prints.
    say(0, l);
    say(24, total(lv));
    if (!r.empty()) say(40, r);
    if (rv) say(64, total(*rv));
    ++QLIN;
  }

  // Always starts a new header; the layout depends on calc().complete(), and the bank block and
  // the closing section follow either layout.
  void PAGINA4() {
    CABEC_PAG(0);
    const auto& c = calc();
    if (s.QUEIMP == 1) {
      condensed();
      line("RESUMO  - " + dateText(s.today) + "  " + s.timeText);
      line(div2());
    }
    normal();
    // A positive I13(36) means tax to pay; zero or negative selects the refund line and the refund
    // bank account.
    const bool toPay = I13(36) > Decimal();
    // The simplified layout lists income, the standard discount and taxes paid; the other layout
    // adds deductions and the effective rate.
    if (!c.complete()) {
      line("-REND. TRIBUTAVEIS/DESC. SIMPLIFICADO-  --------  IMPOSTO PAGOS --------------");
      pair("Rec.P.Juridica Titular ", I13(1), "Imposto Retido Titular ", I13(27));
      pair("Rec.P.Jurid. Dependente", I13(2), "Imp.Retido Dependente  ", I13(28));
      // Income from individuals and abroad adds I13(49) to I13(3) for the holder, and I13(50) to
      // I13(4) for dependants.
      pair("Rec.PF /Exterior Titular", I13(3) + I13(49), "Carne Leao titular     ", I13(29));
      pair("Rec.P.F /Ext.Dependente", I13(4) + I13(50), "Carne Leao dependente  ", I13(30));
      pair("Acumulados do Titular  ", I13(5), "Imposto complementar   ", I13(31));
      pair("Acumulado do Dependente", I13(6), "Imp. Lei 11.033/2004   ", I13(33));
      pair("Resu da Atividade Rural", I13(7), "Imposto retido RRA     ", I13(34));
      pair("    TOTAL RENDIMENTO...", I13(8));
      pair("Desconto Simplificado  ", c.DESPADRAO);
      pair("Base de calculo        ", I13(20));
      pair("Imposto devido RRA     ", I13(25));
      pair(" TOTAL IMPOSTO DEVIDO..", I13(26), " TOTAL IMPOSTO PAGO....", I13(35));
      ++QLIN;
      if (toPay) {
        say(0, "SALDO IMPOSTO A PAGAR");
        say(24, total(I13(36)));
        say(40, "Em");
        say(43, screen::formatNumber(Decimal(c.QTD_QUOTA), "@z9"));
        say(46, "Quotas de");
        say(64, total(I13(37)));
        ++QLIN;
      } else {
        pair("IMPOSTO A RESTITUIR..", I13(38));
      }
    } else {
      normal();
      line("---- RENDIMENTOS TRIBUTAVEIS ---------- --------  IMPOSTOS DEVIDOS  ----------");
      pair("Rec.P.Juridica Titular ", I13(1), "Base de calculo        ", I13(20));
      pair("Rec.P.Jurid. Dependente", I13(2), "Imposto devido         ", I13(21));
      pair("Rec.PF/Exterior Titular", I13(3) + I13(49), "Deducoes de Incentivo  ", I13(22));
      pair("Rec.P.F /Ext.Dependente", I13(4) + I13(50), "Imposto devido I       ", I13(23));
      pair("Acumulados do Titular  ", I13(5), "Imposto devido RRA", I13(25));
      say(0, "Acumulados do Dependente");
      say(24, total(I13(6)));
      say(40, "Aliquota Efetiva        ");
      // The rate is shown only when there is tax to pay and income is positive, which also keeps a
      // zero divisor out of the division.
      if (toPay && I13(8) > Decimal()) {
        // The rate is tax to pay plus tax paid, over total income, times 100, cut to two decimals:
        // (3,000 + 9,000) / 100,000 × 100 gives 12.00.
        Decimal rate = ((I13(36) + I13(35)) / I13(8) * Decimal(100)).truncate(2);
        say(70, screen::formatNumber(rate, "@E 99.99") + "%");
      }
      ++QLIN;
      pair("Resul da Atividade Rural", I13(7));
      pair("   TOTAL RENDIMENTO....", I13(8), "   TOTAL IMP.DEVIDO....", I13(26));
      line("------ DEDUCOES ----------------------- ---------- IMPOSTO PAGO --------------");
      pair("Previd.Oficial/Funpresp", I13(9), "Imposto Retido Titular ", I13(27));
      pair("Contri. Previd. RRA    ", I13(10), "Imp.Retido Dependente  ", I13(28));
      pair("Contr.Prev.Privada/FAPI", I13(11), "Carne Leao titular     ", I13(29));
      pair("Dependentes            ", I13(12), "Carne Leao dependente  ", I13(30));
      pair("Despesas com Instrucao ", I13(13), "Imposto complementar   ", I13(31));
      pair("Despesas medicas       ", I13(14), "Imposto pg. Exterior   ", I13(32));
      pair("Pensao alime. Judicial ", I13(15), "Imp. Lei 11.033/2004   ", I13(33));
      pair("Pensao alim. Escritura ", I13(16), "Imposto retido RRA     ", I13(34));
      pair("Pensao alime. RRA      ", I13(17), "   TOTAL IMPOSTO PAGO..", I13(35));
      if (toPay) pair("Livro Caixa            ", I13(18), "   IMPOSTO A PAGAR.....", I13(36));
      else pair("Livro Caixa            ", I13(18), "   IMPOSTO A RESTITUIR ", I13(38));
      say(0, "   TOTAL...............");
      say(24, total(I13(19)));
      if (toPay) {
        say(50, "Em");
        say(53, screen::formatNumber(Decimal(c.QTD_QUOTA), "@z9"));
        say(55, "Quotas de");
        say(64, total(I13(37)));
      }
      ++QLIN;
    }
    // The bank block prints with either layout, its content chosen by whether tax is to be paid.
    bankData(toPay);
    // When limpBal() is true the registered balance callback takes over; otherwise the patrimonial
    // figures are printed here.
    if (limpBal()) {
      if (balance) balance(self);
    } else {
      normal();
      line(div1());
      line("--------------- EVOLUCAO PATRIMONIAL E OUTRAS INFORMACOES -------------------");
      pair("Bens   em 31/12/" + year(s.CANOANTES), I13(39), "Bens   em 31/12/" + year(s.CANOANTER), I13(40));
      pair("Divida em 31/12/" + year(s.CANOANTES), I13(41), "Divida em 31/12/" + year(s.CANOANTER), I13(42));
      pair("Rendimentos isentos    ", I13(44), "Imposto pago G. Capital", I13(46));
      pair("Re.tributacao exclusiva", I13(45), "Imposto pago R.Variavel", I13(47));
      condensed();
      line(div2());
    }
    endPage();
  }

  // False only for QUEIMP 1 or 2 combined with QUEPAG 2, 3 or 10; every other combination hands
  // over to the balance callback.
  bool limpBal() const { return !((s.QUEIMP == 1 || s.QUEIMP == 2) && (s.QUEPAG == 2 || s.QUEPAG == 3 || s.QUEPAG == 10)); }

  // With tax to pay only the automatic-debit flag prints; for a refund the bank, branch, account
  // kind and credit account print.
  void bankData(bool toPay) {
    normal();
    ++QLIN;
    line("INFORMACOES BANCARIAS");
    if (toPay) {
      line("Debito Automatico: " + yesNo(R("DEBITAUT")));
    } else {
      // Kinds 1 to 4 are shown for the credit account; the padding keeps the last entry as wide as
      // the others.
      static const char* const kinds[] = {"", "Conta corrente", "Conta poupanca", "Conta pagamento", "Conta PIX     "};
      long k = RN("TIPOCONTA").toInt();
      say(0, "Banco " + R("BANCO") + "  Agencia " + R("AGENCIA"));
      say(29, (k >= 1 && k <= 4 ? kinds[k] : ""));
      say(46, "Conta para credito " + R("CONTACO"));
      ++QLIN;
    }
    // The debit account line prints whenever DEBITAUT is "S", so it follows either branch above.
    if (R("DEBITAUT") == "S")
      line("Banco " + R("BANCO") + "  Agencia " + R("AGENCIA") + "  Conta para debito " + R("CONTACO"));
  }

  // ---- notes --------------------------------------------------------------------------------
  void ANOTE_ESP(int which) {
    // Notes come from table 11 sorted by CODERR; with no records nothing prints, not even the
    // heading or a page end.
    const auto rows = ordered(*who.data, 11, [](const Record& r) { return r.num("CODERR"); });
    if (rows.empty()) return;
    // The heading is reprinted after every break in place of the page header, with a warnings or
    // personal-notes title.
    auto heading = [&](bool warnings) {
      normal();
      say(0, div1().substr(0, 10) + "  EXERCICIO " + year(s.CANOATUAL) + " ---  Ano-Calendario " + year(s.CANOANTER) +
                 " ----- " + dateText(s.today) + "  " + s.timeText);
      ++QLIN;
      say(0, "CPF: " + cpfText(who.data->cpf) + " Nome: " + leftChars(trimBlanks(R("NOMECONTR")), 43));
      say(66, "Term. " + s.NUSU);
      ++QLIN;
      line("DDD " + R("DDDFAX") + " Celular " + R("TELCELU") + " Escritorio " + R("TELESCR") + " Secretaria " +
           R("TELSECR"));
      // The declaration status row appears only in the warnings section and only for a positive
      // status.
      if (warnings && RN("ESTATUS") > Decimal())
        line("Situacao da declaracao " + screen::formatNumber(RN("ESTATUS"), "@z 99"));
      line(warnings ? "  AVISOS DO PROGRAMA " : "  NOTAS PESSOAIS ");
    };
    auto section = [&](bool warnings) {
      heading(warnings);
      for (const Record* r : rows) {
        if (warnings) {
          if (r->str("OBSERV").empty()) continue;
          say(1, r->str("OBSERV"));
        } else {
          // Mode 4 keeps only notes that also have IMPRE text; modes 1 and 3 print every non-empty
          // note.
          if (r->str("NOTAS").empty() || (which == 4 && r->str("IMPRE").empty())) continue;
          say(1, r->str("NOTAS"));
          say(76, r->str("IMPRE"));
        }
        ++QLIN;
        // Notes break one row later than the other sections, once QLIN exceeds NROLINHAS rather
        // than reaches it.
        if (QLIN > s.NROLINHAS) {
          endPage();
          heading(warnings);
        }
      }
    };
    // Mode 1 prints warnings and notes, 2 warnings only, 3 and 4 notes only; any other mode prints
    // no section but still ends the page.
    if (which == 1 || which == 2) section(true);
    if (which == 1 || which == 3 || which == 4) section(false);
    endPage();
  }
};

// The Impl keeps references to the device and the settings, so both must outlive the printer; the
// contributor is copied.
DeclarationPrinter::DeclarationPrinter(PrintDevice& device, const PageSettings& settings, const Contributor& who)
    : impl_(std::make_unique<Impl>(*this, device, settings, who)) {}
DeclarationPrinter::~DeclarationPrinter() = default;

// The reference lets outside producers advance the same row counter that the built-in pages use
// for their page breaks.
int& DeclarationPrinter::QLIN() { return impl_->QLIN; }
PrintDevice& DeclarationPrinter::device() { return impl_->dev; }
const Contributor& DeclarationPrinter::contributor() const { return impl_->who; }
const PageSettings& DeclarationPrinter::settings() const { return impl_->s; }
void DeclarationPrinter::CABEC_PAG(int kind) { impl_->CABEC_PAG(kind); }
bool DeclarationPrinter::PULA_PAG(int n) { return impl_->PULA_PAG(n); }
void DeclarationPrinter::say(int column, const std::string& text) { impl_->say(column, text); }
void DeclarationPrinter::endPage() { impl_->endPage(); }
void DeclarationPrinter::setProducer(int page, std::function<void(DeclarationPrinter&)> p) {
  impl_->producers[page] = std::move(p);
}
void DeclarationPrinter::setBalance(std::function<void(DeclarationPrinter&)> p) { impl_->balance = std::move(p); }

// Pages 1 to 4 and 9 are built in; page 6 prints nothing unless it is also the first page, and
// then, like any other page, goes to a registered producer. Returns false only when no producer
// handles the page.
bool DeclarationPrinter::FOLHA(int page, int firstPage) {
  Impl& d = *impl_;
  switch (page) {
    case 1: d.PAGINA1(); return true;
    case 2: d.PAGINA2(); return true;
    case 3: d.PAGINA3(); return true;
    case 4: d.PAGINA4(); return true;
    case 9: d.ANOTE_ESP(d.s.NQUENOTA); return true;
    case 6:
      if (firstPage != 6) return true;
      break;
    default: break;
  }
  auto it = d.producers.find(page);
  if (it == d.producers.end()) return false;
  it->second(*this);
  return true;
}

std::pair<int, int> pageRange(int QUEIMP, int QUEPAG) {
  if (QUEIMP == 1 || QUEIMP == 2) {
    // QUEPAG is clamped to 1..11 before indexing: 3 gives pages 1 to 4, 0 is treated as 1 and
    // gives 1 to 6, and 20 is treated as 11 and gives page 5 alone.
    static const std::pair<int, int> sets[] = {{1, 6}, {1, 6}, {1, 4}, {1, 4}, {1, 1},  {17, 17},
                                               {2, 2}, {3, 3}, {4, 4}, {4, 4}, {5, 5}};
    return sets[std::clamp(QUEPAG, 1, 11) - 1];
  }
  // QUEIMP 3 prints page 14, page 15, or both, depending on QUEPAG.
  if (QUEIMP == 3) return QUEPAG == 2 ? std::pair{14, 14} : QUEPAG == 3 ? std::pair{15, 15} : std::pair{14, 15};
  // Any other QUEIMP is clamped to 1..16 and maps to a single page: QUEIMP 4 gives {10, 10}, while
  // values mapped to 0 give the range {0, 0}.
  static const int single[] = {0, 0, 0, 10, 0, 6, 7, 8, 9, 10, 11, 0, 12, 13, 16, 18};
  int p = single[std::clamp(QUEIMP, 1, 16) - 1];
  return {p, p};
}

}  // namespace tx::reports
