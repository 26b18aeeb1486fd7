// Rows of the balance detail lists: each item with its share of the sources or the uses.
#include "tx/tax/balance_detail.h"

#include "tx/tax/progressive.h"

namespace tx::tax {
namespace {

class Builder {
 public:
  Builder(const CalcResult& r, std::string title) : r_(r) { out_.title = std::move(title); }

  void item(const std::string& text, Decimal value, bool use = false, bool always = false) {
    if (value.isZero() && !always) return;
    out_.rows.push_back(row(text, value, use, false));
    sum_ += value;
    ++items_;
  }
  DetailList finish(const std::string& totalText, bool use, bool alwaysShown = false) {
    return finish(totalText, sum_, use, alwaysShown);
  }
  DetailList finish(const std::string& totalText, Decimal total, bool use, bool alwaysShown) {
    if (items_ == 0 && !alwaysShown) {
      out_.rows.clear();
      out_.nothingDeclared = true;
      return out_;
    }
    out_.rows.push_back(row(totalText, total, use, true));
    return out_;
  }

 private:
  DetailRow row(const std::string& text, Decimal value, bool use, bool total) const {
    DetailRow d;
    d.DESCRICAO = text;
    d.VALORDOC = value;
    d.PERCRECE = round2(value / r_.RECEITA * Decimal(100));  // a zero divisor gives 0
    if (use) d.PERCDESP = round2(value / r_.DESPESA * Decimal(100));
    d.use = use;
    d.total = total;
    return d;
  }

  const CalcResult& r_;
  DetailList out_;
  Decimal sum_;
  int items_ = 0;
};

const char* const kExemptNames[25] = {
    "",
    "Bolsa de Estudo ", "Capital ou Prêmio de seguro pago", "Indenizações p/rescisão ou acidentes",
    "Valores isentos no ganho de capital", "Lucros e dividendos recebidos",
    "Parcela isenta aposentad. Maior 65 anos", "Pensão,aposentadoria por moléstia grave",
    "Rendimentos de caderneta de poupança", "Rendimentos de Sócio de ME ou EPP",
    "Transf. patrimonial, doações, heranças", "Parcela isenta da atividade rural",
    "IR de anos anteriores compensado", "75% de rend. recebido por servidor exter.",
    "Incorporação de reservas ao capital", "Bolsa de Estudo medico residente",
    "Beneficios indiretos voluntario FIFA", "Transf. patrimonial, dissolucao casamento",
    "Ganho liquido na bolsa até 20 mil", "Ganho liquido em ouro  até 20 mil",
    "Recuperacao de prejuizos em R.Variavel", "Rendimentos brutos ate 60% - carga",
    "Rendimentos brutos ate 40% - transporte", "Restituicao do IR de anos anteriores", "Outros isentos"};

void nonDeductible(Builder& b, const CalcResult& r) {
  b.item("Doações a Partidos/Candidatos Políticos", r.NPARTIDO, true);
  b.item("Advogados, Engenheiros etc", r.NADVOGADO, true);
  b.item("Aluguéis e Arrendamentos rurais", r.NALUGUEL, true);
  b.item("Outros", r.NOUTROS, true);
  b.item("Doações em espécie ou Bens", r.NDOABENS, true);
  if (r.NCORRETOR < Decimal()) b.item("Pagamentos de corretagem ja computado", r.NCORRETOR, true);
  b.item("Administrador de Imoveis ", r.NADMINS, true);
  b.item("Valor usado para ajustes no caixa", r.NAJUSTE, true);
}

}  // namespace

DetailList spouseDetail(const CalcResult& r, const Record& imp09) {
  Builder b(r, "Cônjuge");
  b.item("+ Base de cálculo", imp09.num("I13_1C"));
  b.item("+ Rendimentos Isentos e Não Tributados", imp09.num("I13_2C"));
  b.item("+ Rendimentos Tributados na fonte", imp09.num("I13_3C"));
  b.item("+ Rend.PJ (Exig.Suspensa)", imp09.num("I13_5C"));
  b.item("- Total dos impostos pagos", -imp09.num("I13_4C"));
  b.item("Total rendimento oficial do conjuge", imp09.num("I9_2"));
  b.item("Saldo no balanço do cônjuge", imp09.num("I9_3"));
  return b.finish("Diferença entre Rendimento e Saldo", imp09.num("I9_2") - imp09.num("I9_3"), false, false);
}

Decimal cashDeductions(const CalcResult& r, bool complete, const std::string& SO_SIMPLES) {
  if (complete) return r.DESPDECLA + r.i13(9) + r.i13(12) + r.i13(18);
  if (SO_SIMPLES != "N") return r.DESPADRAO + r.DESPSIMP;
  return r.DESPDECLA + r.i13(9) + r.i13(18);
}

Decimal cashAlert(const Record* imp01, const Edition& e) {
  if (imp01 && imp01->layout() && imp01->layout()->find("INDALERTA") >= 0) return imp01->num("INDALERTA");
  return Decimal(e.cashAlertDefault);
}

Decimal suggestedFee(long long sizeBytes, long long minutes, Decimal perThousand, Decimal perMinute, Decimal minimum) {
  Decimal fee = round2(Decimal(sizeBytes) / Decimal(1000) * perThousand + Decimal(minutes) * perMinute);
  return max(fee, minimum);
}

DetailList B_DETAL(int list, const CalcResult& r, bool simplifiedBalance, int baseYear) {
  switch (list) {
    case 1: {
      Builder b(r, "Rendimentos tributáveis");
      b.item("Recebido de P.Jurídica pelo Titular ", r.i13(1));
      b.item("Recebido de P.Jurídica pelo Dependente", r.i13(2));
      b.item("Rec. P.Física pelo Titular ", r.i13(3));
      b.item("Recebido de P.Física pelo Dependente", r.i13(4));
      b.item("Recebido do Exterior pelo Titular ", r.i13(49));
      b.item("Recebido do Exterior pelo Dependente", r.i13(50));
      b.item("Acumulado do Titular ", r.i13(5));
      b.item("Acumulado do Dependente", r.i13(6));
      b.item("Resultado Tributável da Atividade Rural", r.i13(7));
      return b.finish("Total dos Rendimentos Tributáveis", r.i13(8), false, false);
    }
    case 2: {
      Builder b(r, "Rendimentos isentos");
      for (int n = 1; n <= 24; ++n) b.item(kExemptNames[n], r.i3(n));
      return b.finish("Total dos rendimentos isentos", r.i13(44), false, false);
    }
    case 3: {
      Builder b(r, "Tributação exclusiva");
      b.item("Décimo terceiro salário (do Titular) ", r.i4(1));
      b.item("Ganhos de capital na alienação de bens", r.i4(2));
      b.item("Rendimentos de aplicações financeiras ", r.i4(4));
      b.item("Recebido acumulado pelo titular       ", r.i4(5) + r.rraWithheldTitular);
      b.item("13ro Salário recebido pelos dependentes", r.i4(6));
      b.item("Recebido acumulado pelos dependentes  ", r.i4(7) + r.rraWithheldDependants);
      b.item("Juros sobre capital próprio          ", r.i4(8));
      b.item("Participacao nos lucros              ", r.i4(9));
      b.item("Outros ", r.i4(10));
      b.item("Ganhos em Bens/aplic.moedas estrangeira", r.i4(11));
      b.item("Ganhos na alienação de moedas especie", r.i4(12));
      return b.finish("Total do rendimento tributado na fonte", false);
    }
    case 4: {
      // The worksheets' totals of the year (their months are on the variable-income screen).
      Builder b(r, "Renda variável");
      b.item("Total Ganho na Renda Variável", r.gains.LUCRRVA);
      b.item("Total Prejuízo na Renda Variável", r.gains.PREJRVA, true);
      return b.finish("Total", r.gains.LUCRRVA - r.gains.PREJRVA, false, false);
    }
    case 6: {
      // The capital gains' totals of the year (each sale is on the capital-gain screen).
      const CalcResult::GainLines& g = r.gains;
      Builder b(r, "Ganho de capital");
      b.item("Total das entradas no Ganho de Capital", g.ENTRADGP);
      b.item("Total da corretagem", g.TOTCORRET, true);
      b.item("Total do custo no ano dos Bens Vendidos", g.CUSTOANO, true);
      b.item("Total do custo dos Bens Baixados", g.CUSTOANT, true);
      b.item("Bens de pequeno valor", g.I3_04GCPVC);
      b.item("Venda do único imóvel nos últimos 5 anos", g.I3_04UNICC);
      b.item("Valor da redução na venda de imóveis", g.I3_04REDUC);
      b.item("Total Abatimento de Isentos e Tributado", g.ISENTNAO);
      b.item("Valor a receber no Ganho de capital", g.VALFUTUR);
      return b.finish("Total das entradas no Ganho de Capital", g.ENTRADGP, false, false);
    }
    case 7: {
      const std::string before = std::to_string(baseYear - 1), after = std::to_string(baseYear);
      Builder b(r, "Variação patrimonial");
      b.item(" Valor dos Bens declarado em " + after + " (+)", r.i13(40), false, true);
      b.item(" Valor dos Bens declarado em " + before + " (-)", r.i13(39), false, true);
      b.item(" Valor das Dívidas declarado em " + before + " (+)", r.i13(41), false, true);
      b.item(" Valor das Dívidas declarado em " + after + " (-)", r.i13(42), false, true);
      b.item(" Variação nos Bens ", r.i13(40) - r.i13(39), false, true);
      b.item(" Variação nas Dívidas", r.i13(42) - r.i13(41), false, true);
      return b.finish(" Variação Patrimonial total", r.I10_1, true, true);
    }
    case 8: {
      Builder b(r, "Impostos pagos");
      b.item("Imposto retido do Titular", r.i13(27), true);
      b.item("Imposto retido do Dependente", r.i13(28), true);
      b.item("Carnê Leão do Titular ", r.i13(29), true);
      b.item("Carnê Leão do Dependente", r.i13(30), true);
      b.item("Imposto complementar ", r.i13(31), true);
      b.item("Imposto Pago no Exterior", r.i13(32), true);
      b.item("Imposto Lei 11.033/2004", r.i13(33), true);
      b.item("Imposto retido RRA     ", r.i13(34), true);
      b.item("Impostos Sobre Ganho de Capital", r.i13(46), true);
      b.item("Impostos Sobre a Renda Variável", r.i13(47), true);
      b.item("Imp. Lei 11.033 Ret. na Fonte", r.i13(48), true);
      return b.finish("Total dos Impostos pagos no Ano", true);
    }
    case 9: {
      Builder b(r, "Despesas");
      if (!r.complete() && simplifiedBalance) {
        b.item("Valor do abatimento Padrão", r.DESPADRAO, true);
      } else {
        b.item("Contribuição previdenciária Oficial", r.i13(9), true);
        b.item("Contribuição previdenciária RAA", r.i13(10), true);
        b.item("Contribuição previdenciária Privada", r.I13_11T, true);
        b.item("Livro Caixa", r.i13(18), true);
        b.item("Abatimento com Dependentes", r.i13(12), true);
        b.item("Despesas com instrução", r.I13_13T, true);
        b.item("Despesas médicas e/ou hospitalares", r.i13(14) + r.I13_14D, true);
        b.item("Pensão alimentícia judicial", r.i13(15), true);
        b.item("Pensão alimentícia Cartório", r.i13(16), true);
        b.item("Pensão alimentícia RAA", r.i13(17), true);
        b.item("Doações e incentivos a cultura", r.I13_22T, true);
        b.item("Doações e incentivos a criança", r.I13_22C, true);
        b.item("Salário Anual do Empregado+E-Social", r.domesticEmployee, true);
      }
      nonDeductible(b, r);
      return b.finish("Total das despesas declaradas", true);
    }
    default: {
      DetailList none;
      none.nothingDeclared = true;
      return none;
    }
  }
}

}  // namespace tx::tax
