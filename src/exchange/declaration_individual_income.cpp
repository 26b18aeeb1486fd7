// Income from individuals and from abroad, month by month, of the titular and the dependants
// (rendPFTitular, rendPFDependente and their contasAno blocks).
#include "declaration_sections.h"
#include "tx/store/text.h"
#include "tx/tax/carne_leao.h"
#include "tx/tax/return_data.h"

namespace tx::exchange::detail {
namespace {

using tax::monthFieldName;

int mode(const Sheet& s) {
  return intOf(s.tot.num("CAL_AUTO"));
}

// The month's dependants deduction: NQT_DEPEND x the monthly deduction of one dependant.
Decimal dependantsDeduction(const Sheet& s) {
  return Decimal(s.NQT_DEPEND) * s.in.edition->dependantMonth;
}

// Which people the income records and grids belong to: the titular, one dependant, or all
// dependants together.
struct Who {
  bool titular = true;
  bool allDependants = false;
  std::string cpf;
  bool incomeRecord(const Record& r) const {
    if (titular) return r.str("I1_11") == "S";
    if (r.str("I1_11") != "N") return false;
    return allDependants || trimRight(r.str("I1_8")) == cpf;
  }
  bool grid(const Record& g) const {
    std::string c = trimRight(g.str("CPFDEPEN"));
    if (titular) return c.empty();
    return allDependants ? !c.empty() : c == cpf;
  }
};

// The work / rents / other column of an income record of kind "F".
MonthlyIncome::Column& individualColumn(MonthlyIncome& m, const Record& r,
                                        const std::string& tipoPf) {
  std::string k = trimBlanks(r.str("I1_41"));
  if (k.empty()) k = trimBlanks(r.str("I1_3")).empty() ? tipoPf : "T";
  if (k == "A") return m.rents;
  if (k == "O") return m.other;
  return m.work;
}

// BUSRENDPF: the monthly arrays of one person (or of all dependants together).
MonthlyIncome BUSRENDPF(const Sheet& s, const Who& who) {
  MonthlyIncome m;
  const int md = mode(s);
  const std::string tipoPf = trimBlanks(s.tot.str("TIPO_PF"));
  if (md == 1 || md == 3) {
    for (const Record& r : s.data.records(2)) {
      if (!who.incomeRecord(r)) continue;
      std::string kind = r.str("I1_1");
      MonthlyIncome::Column* col = nullptr;
      if (kind == "P")
        col = &m.socialSecurity;
      else if (kind == "E")
        col = &m.abroad;
      else if (kind == "L")
        col = &m.cashBook;
      else if (kind == "F")
        col = &individualColumn(m, r, tipoPf);
      if (!col) continue;
      if (md == 1 || kind == "P" || kind == "E") {
        for (int mo = 1; mo <= 12; ++mo) (*col)[mo] += r.num(monthFieldName("I1_4", mo));
      } else if (!r.date("DT_LC").empty()) {
        (*col)[r.date("DT_LC").month()] += r.num("I1_4");
      }
    }
  }
  const Decimal D = dependantsDeduction(s);
  const bool soRec = s.tot.logical("SO_REC");
  for (const Record& g : s.data.records(12)) {
    if (!who.grid(g)) continue;
    for (int mo = 1; mo <= 12; ++mo) {
      if (md == 2 || md == 4) {
        MonthlyIncome::Column& c = tipoPf == "A" ? m.rents : tipoPf == "O" ? m.other : m.work;
        c[mo] += g.num(monthFieldName("I2_1", mo));
        m.abroad[mo] += g.num(monthFieldName("I2_2", mo));
        m.cashBook[mo] += g.num(monthFieldName("I2_3", mo));
        m.socialSecurity[mo] += tax::APREVID(g.num(monthFieldName("I2_4", mo)), D).socialSecurity;
      }
      Decimal due = g.num(monthFieldName("I2_6", mo)), paid = g.num(monthFieldName("I2_5", mo));
      m.leaoDue[mo] += due;
      m.paid[mo] += soRec ? paid : max(paid, due);
    }
  }
  if (!who.allDependants)
    for (int mo = 1; mo <= 12; ++mo) m.dependants[mo] = D;
  if (who.titular) {
    for (const Record& p : s.data.records(6)) {
      int code = intOf(p.num("I6_3"));
      if (code < 30 || code > 34) continue;
      for (int mo = 1; mo <= 12; ++mo) m.alimony[mo] += p.num(monthFieldName("I6_4", mo));
    }
  }
  for (MonthlyIncome::Column* c : {&m.work, &m.rents, &m.other, &m.socialSecurity, &m.abroad,
                                   &m.cashBook, &m.leaoDue, &m.paid, &m.dependants, &m.alimony}) {
    (*c)[13] = Decimal();
    for (int mo = 1; mo <= 12; ++mo) (*c)[13] += (*c)[mo];
  }
  return m;
}

// The year totals; `titular` adds the dependants and alimony, else they are zero.
void totals(Element e, const MonthlyIncome& m, bool titular) {
  e.A("totalAlugueis", m.rents[13])
      .A("totalDarfPago", m.paid[13])
      .A("totalDependentes", titular ? m.dependants[13] : Decimal())
      .A("totalExterior", m.abroad[13])
      .A("totalImpostoPagoExteriorCompensar", Decimal())
      .A("totalLivroCaixa", m.cashBook[13]);
}

void months(Element parent, const Sheet& s, const MonthlyIncome& m, bool titular) {
  for (int mo = 1; mo <= 12; ++mo) {
    Element e = parent.child(monthElement(mo));
    Decimal earned = m.work[mo] + m.rents[mo] + m.other[mo];
    Decimal deps = titular && earned > m.dependants[mo] ? m.dependants[mo] : Decimal();
    e.A("alugueis", m.rents[mo])
        .A("carneLeao", m.leaoDue[mo])
        .A("darfPago", m.paid[mo])
        .A("dependentes", deps)
        .A("exterior", m.abroad[mo])
        .A("impostoPagoCompensarExterior", Decimal())
        .A("livroCaixa", m.cashBook[mo])
        .N("mes", Decimal(mo - 1));
    if (titular) e.A("numDependentes", Decimal(s.NDEP));
    e.A("outros", m.other[mo])
        .A("pensao", titular ? m.alimony[mo] : Decimal())
        .A("pessoaFisica", m.work[mo])
        .A("previdencia", m.socialSecurity[mo]);
  }
}

// PEGA_CLIENTES: who paid the work income of each month.
void contasAno(Element parent, const Sheet& s, const Who& who, const std::string& personCpf,
               const MonthlyIncome& m) {
  Element block = parent.child("contasAno");
  const int md = mode(s);
  const std::string exercise = std::to_string(s.in.edition->exercise);
  for (int mo = 1; mo <= 12; ++mo) {
    Element month = block.child(monthElement(mo));
    month.I("nomeMes", Decimal(mo))
        .L("tipoItens", "serpro.ppgd.irpf.rendpf.Conta")
        .A("totalRendTrabNaoAssPF", m.work[mo]);
    if (m.work[mo] <= Decimal()) continue;
    std::string mm = (mo < 10 ? "0" : "") + std::to_string(mo);
    auto item = [&](std::string_view beneficiary, std::string_view payer, const char* titularIs,
                    Decimal value) {
      month.child("item")
          .C("cpfBeneficiarioServico", beneficiary)
          .C("cpfContribuinte", personCpf)
          .C("cpfTitularPagamento", payer)
          .L("dataMesAno", mm + exercise)
          .L("indBeneficiarioNaoPossuiCPF", "0")
          .L("indTitularEhBeneficiario", titularIs)
          .L("nomeMes", monthName(mo))
          .A("valor", value);
    };
    if (md != 1 && md != 3) {
      item("", "", "1", m.work[mo]);
      continue;
    }
    for (const Record& r : s.data.records(2)) {
      if (!who.incomeRecord(r) || r.str("I1_1") != "F") continue;
      std::string k = trimBlanks(r.str("I1_41"));
      if (k == "A" || k == "O") continue;
      Decimal value;
      if (md == 1) {
        value = r.num(monthFieldName("I1_4", mo));
      } else {
        Date d = r.date("DT_LC");
        if (d.empty() || d.month() != mo || r.str("TIPOCR") == "D") continue;
        value = r.num("I1_4");
      }
      if (value.isZero()) continue;
      std::string servedBy = trimBlanks(r.str("I1_40")), payer = trimBlanks(r.str("I1_3"));
      item(servedBy.empty() ? payer : servedBy, payer,
           servedBy.empty() && !payer.empty() ? "1" : "0", value);
    }
  }
}

}  // namespace

void writeIndividualIncome(Element classe, Sheet& s) {
  Who titular;
  MonthlyIncome t = BUSRENDPF(s, titular);
  Element e = classe.child("rendPFTitular");
  e.S("NITPISPASEP", s.reg.str("NIT_TIT"));
  totals(e, t, true);
  e.A("totalNumDependentes", Decimal(s.NDEP))
      .A("totalOutros", t.other[13])
      .A("totalPensao", t.alimony[13])
      .A("totalPessoaFisica", t.work[13])
      .A("totalPrevidencia", t.socialSecurity[13]);
  months(e, s, t, true);
  if (t.work[13] > Decimal()) contasAno(e, s, titular, s.cpf, t);

  Who all{false, true, ""};
  MonthlyIncome together = BUSRENDPF(s, all);
  Element d = classe.child("rendPFDependente");
  d.L("tipoItens", "serpro.ppgd.irpf.rendpf.ItemRendPFDependente");
  if (s.MATDEP.empty() || !together.any()) {
    for (const char* name : {"totalAlugueis", "totalDarfPago", "totalDependentes", "totalExterior",
                             "totalImpostoPagoExteriorCompensar", "totalLivroCaixa", "totalOutros",
                             "totalPensao", "totalPessoaFisica", "totalPrevidencia"})
      d.L(name, "0,00");
    return;
  }
  auto rest = [](Element x, const MonthlyIncome& m) {
    x.A("totalOutros", m.other[13])
        .A("totalPensao", Decimal())
        .A("totalPessoaFisica", m.work[13])
        .A("totalPrevidencia", m.socialSecurity[13]);
  };
  totals(d, together, false);
  rest(d, together);
  for (const Person& p : s.MATDEP) {
    Who one{false, false, p.cpf};
    MonthlyIncome m = BUSRENDPF(s, one);
    m.dependants = {};
    if (!m.any()) continue;
    Element item = d.child("item");
    item.C("cpf", p.cpf).A("fooValoresPreenchidos", Decimal());
    Element rend = item.child("rendimentos");
    rend.S("NITPISPASEP", p.nit);
    totals(rend, m, false);
    rest(rend, m);
    months(rend, s, m, false);
    if (m.work[13] > Decimal()) contasAno(rend, s, one, p.cpf, m);
  }
}

}  // namespace tx::exchange::detail
