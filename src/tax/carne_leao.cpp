// Monthly carnê-leão: tax due of a month, the inverse computation, due dates and arrears.
#include "tx/tax/carne_leao.h"

#include "money_text.h"
#include "tx/tax/progressive.h"

namespace tx::tax {

void LeaoGrid::total(int column) {
  Decimal t;
  for (int m = 1; m <= 12; ++m) t += v[m][column];
  v[13][column] = t;
}

void LeaoGrid::totalAll() {
  for (int c = kIncome; c <= kCorrected; ++c) total(c);
}

const LeaoGrid* CarneLeao::titular() const {
  for (const auto& g : grids)
    if (g.cpfDepen.empty()) return &g;
  return nullptr;
}

const LeaoGrid* CarneLeao::person(const std::string& cpf) const {
  for (const auto& g : grids)
    if (g.cpfDepen == cpf) return &g;
  return nullptr;
}

const char* modeLabel(int mode) {
  switch (mode) {
    case 2: return "2)SÓ OS TOTAIS";
    case 3: return "3)LIVRO CAIXA ";
    case 4: return "4)CALC.INVERSO";
    default: return "1)INDIVIDUAL  ";
  }
}

void VE_LEAO(const Edition& e, LeaoGrid& g, int m) {
  Decimal base = g.at(m, kIncome) + g.at(m, kAbroad) - g.at(m, kCashBook) - g.at(m, kDeductions);
  g.at(m, kDue) = monthlyTax(e, base);
}

void inverseMonth(const Edition& e, LeaoGrid& g, int m) {
  const Decimal paid = g.at(m, kPaid);
  const Decimal deductions = g.at(m, kCashBook) + g.at(m, kDeductions);
  Decimal gross;
  bool found = false;
  for (int k = 3; k >= 0 && !found; --k) {
    const Bracket& b = e.monthly.brackets[k];
    gross = ((paid + b.deduction + deductions * b.rate) / b.rate).round(2);
    found = monthlyTax(e, gross - deductions).round(0) == paid.round(0);
  }
  // The last candidate tried is the 7.5 % one; the tax paid becomes the tax it gives.
  if (!found) g.at(m, kPaid) = monthlyTax(e, gross - deductions);
  g.at(m, kIncome) = max(gross - g.at(m, kAbroad), Decimal());
  g.total(kIncome);
  g.total(kPaid);
  VE_LEAO(e, g, m);
  g.total(kDue);
}

Decimal correctedShortfall(Decimal d, int month, int baseYear, Date payment,
                           const std::map<int, Decimal>& selic) {
  if (d <= Decimal()) return {};
  const Date due = ULT_DIA(month, baseYear, 2);
  const LateCharges c = lateCharges(edition2022(), d, due, payment, yearMonth(due), selic);
  return round2(d + c.fine + c.interest);
}

void CORR_DARF(LeaoGrid& g, int baseYear, Date payment, const std::map<int, Decimal>& selic) {
  for (int m = 1; m <= 12; ++m) {
    Decimal shortfall = g.at(m, kDue) - g.at(m, kPaid);
    g.at(m, kCorrected) = payment.empty() ? Decimal() : correctedShortfall(shortfall, m, baseYear, payment, selic);
  }
  g.total(kCorrected);
}

ColumnFiveSplit APREVID(Decimal typed, Decimal K) {
  if (K > Decimal() && typed == K) return {Decimal(), K};
  if (K > Decimal() && typed > K) return {typed - K, K};
  return {typed, Decimal()};
}

ColumnFiveEdit CONF_CARNE(Decimal v, Decimal K, bool titularPage, const std::string& answer) {
  ColumnFiveEdit out;
  if (!titularPage) {
    out.refused = true;
    out.message = {"Se deseja lançar a previdência de dependentes", "use a opção de preenchimento no modo Individual"};
    return out;
  }
  if (v == K) {
    out.cell = v;
    out.split = {Decimal(), K};
    return out;
  }
  Decimal asked = v > K ? v - K : v;
  out.question = {"O valor " + moneyBr(asked, 12) + " deve ser considerado como  Previdência?"};
  if (v > K) {
    if (answer == "S") {
      out.cell = v;
      out.split = {v - K, K};
    } else {
      out.cell = K;
      out.split = {Decimal(), K};
    }
  } else {
    if (answer == "S") {
      out.cell = v;
      out.split = {v, Decimal()};
    } else {
      out.cell = Decimal();
      out.split = {};
    }
  }
  return out;
}

std::vector<std::string> MUDA_LEAO_message(bool newSoRec) {
  if (!newSoRec)
    return {" ATENÇÃO! O valor total do Carnê Leão a ser transportado   ",
            "para a tela 7 será  a SOMA DOS MAIORES VALORES encontrados  ",
            "entre o valor informado como pago e o valor devido.        ",
            "Uma diferença para menor deve ser emitido DARF desse valor"};
  return {"  ATENÇÂO! O valor total do Carnê Leão a ser transportado ",
          "para a tela 7 será  apenas o VALOR INFORMADO COMO PAGO.    ",
          "Um valor para menor será detectado pela Receita que poderá",
          "emitir a cobrança posterior da diferença com juros e correções.  "};
}

int nextMode(int mode) { return mode >= 1 && mode < 4 ? mode + 1 : 1; }

ModeExplanation modeExplanation(int mode) {
  ModeExplanation x;
  const int m = mode >= 1 && mode <= 4 ? mode : 1;
  x.title = std::string("PRENCHIMENTO ATUAL (") + (m == 2 ? "2)SO OS TOTAIS" : modeLabel(m));
  switch (m) {
    case 2:
      x.lines = {"Esse modo deve ser usado para um cálculo rápido do Carnê Leão. ",
                 "Na coluna Depen+Previ deverá ser informado a soma dos valores ",
                 "O programa separa havendo dependentes o valor da  previdência.",
                 "Caso tenha pensão a ser somada NÃO utilize esse modo. Use o modo 1",
                 "O valor da pensão deve ser informada mês a mês na Tela F6."};
      break;
    case 3:
      x.lines = {"Essa é a opção ideal para o preenchimento de declarações de ",
                 "profisionais liberais. Deve ser usada principalmente quando ",
                 "houver a necessidade de fazer um livro caixa completo.   "};
      break;
    case 4:
      x.lines = {"Essa opção faz a conta ao inverso. Informado o valor do imposto ",
                 "Dependentes+Previdencia e/ou livro caixa é calculado o valor   ",
                 "do rendimento. Uma vêz calculado recomenda-se mudar a opção.    "};
      break;
    default:
      x.lines = {"Essa é a opção ideal para o preenchimento da    ",
                 "declaração. Deve ser usada principalmente quando ",
                 "houver mais de uma pessoa física como pagadora.  "};
  }
  return x;
}

std::array<std::string, 9> gridHeadings(int mode, bool dependantPage, bool hasDependants, bool soRec) {
  std::string five;
  if (dependantPage) five = "Previdência";
  else if (mode == 2 || mode == 4) five = hasDependants ? "Depen+Previ" : "Previdencia";
  else five = "Dep+Pre+Pen";
  return {"",          "Mês ",   "Pes.Física",  "Exterior",
          "Livro Caixa", five,   soRec ? "LEAO PAGO *" : "Leao pago  ", soRec ? "L. devido  " : "L. DEVIDO *",
          "Corrigido"};
}

bool typeCell(const Edition& e, LeaoGrid& g, int mode, int month, int column, Decimal value) {
  if (month < 1 || month > 12 || column < kIncome || column > kPaid) return false;
  g.at(month, column) = value;
  g.total(column);
  if (mode == 4 && (column == kCashBook || column == kDeductions || column == kPaid)) {
    inverseMonth(e, g, month);  // also the month's tax due and its total
    return true;
  }
  VE_LEAO(e, g, month);
  g.total(kDue);
  return true;
}

}  // namespace tx::tax
