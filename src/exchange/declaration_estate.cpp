// The estate of a deceased taxpayer: inventory person, division and over-division (espolio).
#include "declaration_sections.h"
#include "tx/store/text.h"

namespace tx::exchange::detail {
namespace {

enum class Block { None, Blank, PersonOnly, Filled };

// FAZPARTILHA (suffix "") and FAZSOBREPARTI (suffix "2").
void division(Element parent, const Sheet& s, const char* element, Block kind) {
  if (kind == Block::None) return;
  const Record& t = s.tot;
  const std::string x = std::string(element) == "sobrepartilha" ? "2" : "";
  auto f = [&](const char* name) { return std::string(name) + x; };
  const bool filled = kind == Block::Filled, named = kind != Block::Blank;
  Element e = parent.child(element);
  e.L("conjugeMeeiro", filled && t.str("MEEIRO") == "S" ? "1" : "0");
  if (named)
    e.S("cpfInventariante", t.str(f("CPFINVENT")));
  else
    e.L("cpfInventariante", x.empty() ? " " : cpfMask(""));
  e.L("inventarioConjunto", filled && t.str("INVCONJ") == "S" ? "1" : "0")
      .L("morteAmbosConjuges", filled && t.str("MORTE2") == "S" ? "1" : "0")
      .L("nomeConjugeCompanheiro", "")
      .T("nomeInventariante", named ? t.str(f("NOMINVENT")) : "");
  const bool judicial = t.str(f("DECJUDI")) == "S";
  e.L("tipoJudicial", !filled || judicial ? "1" : "0");
  Element court = e.child("decisaoJudicial");
  if (filled && judicial) {
    court.T("comarca", t.str(f("COMARCA")))
        .D("dtDecisaoJud", t.date(f("DATAPARTI")))
        .D("dtTransito", t.date(f("DATADECIS")))
        .T("idVaraCivil", t.str(f("VARACIVIL")))
        .S("numProcessoJudicial", t.str(f("NROPROCES")))
        .S("uf", t.str(f("UFPROCES")));
  } else {
    court.L("comarca", "")
        .D("dtDecisaoJud", Date())
        .D("dtTransito", Date())
        .L("idVaraCivil", "")
        .L("numProcessoJudicial", "")
        .L("uf", "");
  }
  Element deed = e.child("escrituracaoPublica");
  if (filled && !judicial) {
    deed.L("cnpjCartorio", cnpjMask(t.str(f("CNPJCARTO"))))
        .D("dataLavratura", t.date(f("DATALAVRA")))
        .N("folhas", t.num(f("FOLHCARTO")))
        .N("livro", t.num(f("LIVRCARTO")))
        .T("municipio", t.str(f("MUNICARTO")))
        .T("nome", t.str(f("NOMECARTO")).substr(0, 60))
        .S("uf", t.str(f("UFPROCES")));
  } else {
    deed.L("cnpjCartorio", "")
        .D("dataLavratura", Date())
        .L("folhas", "")
        .L("livro", "")
        .L("municipio", "")
        .L("nome", "")
        .L("uf", "");
  }
}

}  // namespace

void writeEstate(Element classe, Sheet& s) {
  const Record& t = s.tot;
  const bool finalReturn = t.str("DECFINAL") == "S";
  const std::string sobre = trimBlanks(t.str("INDSOBRE")), pes = trimBlanks(t.str("INDPES"));
  const bool inventory = t.str("INDSFIM") == "S";
  std::string finalIndicator = "0";
  if (finalReturn && sobre == "S") finalIndicator = pes == "S" ? "3" : pes == "N" ? "1" : "0";
  Element e = classe.child("espolio");
  e.N("anoObito", t.num("ANOOBITO"))
      .S("cpfInventariante", inventory ? t.str("CPFINVENT") : "")
      .L("indicadorBensInventariar", inventory ? "1" : "0")
      .L("indicadorFinalEspolio", finalIndicator)
      .L("indicadorSobrepartilha", "0")
      .T("nomeInventariante", inventory ? t.str("NOMINVENT") : "");
  const bool known =
      !trimBlanks(t.str("CPFINVENT")).empty() || !trimBlanks(t.str("CPFINVENT2")).empty();
  Block first = Block::Blank, second = Block::Blank;
  if (known && finalReturn) {
    if (sobre == "N")
      first = Block::Filled;
    else if (sobre == "S" && pes == "N")
      second = Block::Filled;
    else if (sobre == "S" && pes == "S")
      first = second = Block::Filled;
    else
      first = second = Block::None;
  } else if (known) {
    if (sobre == "N")
      first = Block::PersonOnly;
    else
      second = Block::PersonOnly;
  }
  division(e, s, "partilha", first);
  division(e, s, "sobrepartilha", second);
}

}  // namespace tx::exchange::detail
