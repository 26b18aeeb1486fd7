// The taxpayer's identification (contribuinte) and the people of the return: dependants and
// alimony recipients.
#include <cctype>

#include "declaration_sections.h"
#include "tx/store/text.h"

namespace tx::exchange::detail {

void writeTaxpayer(Element classe, Sheet& s) {
  const Record& r = s.reg;
  const bool abroad = r.str("EXTERIOR") == "S";
  const bool newFields = s.tot.logical("NOVREG");
  auto pick = [&](Element& e, const char* home, const char* away, std::string_view value) {
    e.T(home, abroad ? "" : value).T(away, abroad ? value : "");
  };
  // The area code: a number from 10 to 99 written with two digits; anything else is cleared in
  // the register and left out.
  std::string ddd = trimBlanks(r.str("DDDTEL"));
  if (!abroad && !ddd.empty()) {
    bool digits = ddd.find_first_not_of("0123456789") == std::string::npos;
    long long v = digits ? textValue(ddd) : 0;
    if (!digits || v < 10 || v > 100) {
      s.out.changes.clearAreaCode = true;
      s.notice({"Confira o número do DDD"});
      ddd.clear();
    } else {
      ddd = (v < 10 ? "0" : "") + std::to_string(v);
    }
  }

  Element e = classe.child("contribuinte");
  std::string bairro = r.str("BAIRRO").substr(0, 19);
  e.T("bairro", abroad ? "" : bairro).T("bairroExt", abroad ? bairro : "");
  e.S("celular", newFields ? r.str("TELCELU") : "");
  if (abroad)
    e.L("cep", "").S("cepExt", r.str("CEP"));
  else
    e.L("cep", cepMask(r.str("CEP"))).L("cepExt", "");
  e.T("cidade", r.str("MUNICIPIO"));
  e.S("codigoExterior", abroad ? r.str("CODEMB") : "");
  pick(e, "complemento", "complementoExt", r.str("COMPLEM"));
  e.L("conjuge", trimBlanks(r.str("CPFCONJU")).empty() ? "0" : "1");
  e.C("cpfConjuge", r.str("CPFCONJU"));
  e.L("cpfProcurador", abroad ? cpfMask(r.str("PROCBRASIL")) : "");
  e.D("dataNascimento", r.date("NASCIMENTO"));
  if (abroad) {
    e.L("ddd", "").S("ddi", r.str("DDDTEL"));
  } else {
    e.L("ddd", ddd).S("dddCelular", newFields ? r.str("DDDFAX") : "").L("ddi", "");
  }
  std::string invalid = trimBlanks(r.str("E_INVALIDO"));
  e.S("deficiente", invalid.empty() ? "N" : invalid);
  e.S("email", newFields ? r.str("EMAIL") : "");
  e.L("exterior", s.CEXTER);
  pick(e, "logradouro", "logradouroExt", r.str("ENDERECO"));
  std::string municipality;
  if (!abroad && s.in.municipality)
    municipality = s.in.municipality(trimBlanks(r.str("MUNICIPIO")), trimBlanks(r.str("UF")));
  e.S("municipio", municipality);
  e.T("naturezaOcupacao", r.str("CODAT"));
  e.S("nomePais", abroad ? r.str("CODPAIS") : "");
  pick(e, "numero", "numeroExt", r.str("NUMERO"));
  e.T("ocupacaoPrincipal", r.str("CDPRO"));
  e.S("pais", abroad ? r.str("CODPAIS") : "105");
  e.L("processoDigital", "");
  e.T("registroProfissional", r.str("REGPROF"));
  e.S("telefone", abroad ? "" : r.str("TELEFO")).S("telefoneExt", abroad ? r.str("TELEFO") : "");
  std::string street = upperAscii(r.str("TIPOEND"));
  e.T("tipoLogradouro", abroad ? "" : street);
  e.S("tituloEleitor", r.str("TITULO"));
  e.S("uf", abroad ? "" : r.str("UF"));
}

void writePeople(Element classe, Sheet& s) {
  Element deps = classe.child("dependentes");
  deps.L("tipoItens", "serpro.ppgd.irpf.dependentes.Dependente");
  for (const Record& p : s.data.records(3)) {
    int code = intOf(p.num("CODIDEPEN"));
    if (trimBlanks(p.str("NOMEDEPEN")).empty() || code > 97) continue;
    std::string tel = p.str("TEL_DEPEN");
    deps.child("item")
        .N("codigo", p.num("CODIDEPEN"))
        .C("cpfDependente", p.str("CPFDEPEN"))
        .D("dataNascimento", p.date("DATADEPEN"))
        .S("ddd", tel.substr(0, 2))
        .L("dummy", "")
        .S("email", p.str("EMAIL_DEPE"))
        .L("indMoraComTitular", p.str("MORAJUNT") == "S" ? "1" : "")
        .L("indSaidaPaisMesmaData", p.str("SAIUJUNT") == "S" ? "1" : "")
        .S("telefone", tel.size() > 2 ? tel.substr(2, 9) : "")
        .T("nome", p.str("NOMEDEPEN"));
  }

  Element alim = classe.child("alimentandos");
  alim.L("confirmacao", "S").L("tipoItens", "serpro.ppgd.irpf.alimentandos.Alimentando");
  s.NDEP = 0;
  for (const Record& p : s.data.records(3)) {
    int code = intOf(p.num("CODIDEPEN"));
    if (trimBlanks(p.str("NOMEDEPEN")).empty() || code < 97 || code > 99) continue;
    std::string holder = trimBlanks(p.str("TIT_DEPE"));
    alim.child("item")
        .C("cpf", p.str("CPFDEPEN"))
        .C("cpfResponsavel", holder.empty() || holder == "T" ? s.cpf : p.str("CPFRESPON"))
        .D("dtNascimento", p.date("DATADEPEN"))
        .T("nome", p.str("NOMEDEPEN"))
        .L("residente", code == 98 ? "1" : "0");
    ++s.NDEP;
  }
}

}  // namespace tx::exchange::detail
