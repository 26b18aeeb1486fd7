// A return with rural activity in Brazil kept as an LCDPR cash book: one property held at 50 %
// with a third party, the cash account and one bank account, three entries of 2021.
#pragma once

#include <string>

#include "return_builder.h"
#include "tx/rural/lcdpr.h"

namespace tx::rural::test {

using tax::test::D;
using tax::test::day;
using tax::test::ReturnBuilder;

inline ReturnBuilder lcdprReturn() {
  ReturnBuilder b("52998224725");
  b.withRegister({{"NOMECONTR", std::string("JOSÉ DA CONCEIÇÃO")},
                  {"TIPOEND", std::string("RUA")},
                  {"ENDERECO", std::string("DAS FLORES")},
                  {"NUMERO", std::string("10")},
                  {"COMPLEM", std::string("CASA")},
                  {"BAIRRO", std::string("CENTRO")},
                  {"MUNICIPIO", std::string("CAMPINAS")},
                  {"UF", std::string("SP")},
                  {"CEP", std::string("13010-000")},
                  {"DDDTEL", std::string("19")},
                  {"TELEFO", std::string("32345678")},
                  {"EMAIL", std::string("jose@example.com")},
                  {"TEMRURAL", std::string("S")},
                  {"ATV_BRASIL", std::string("S")}});
  b.add(15, {{"ATV_BRASIL", std::string("S")},
             {"TIPO_LANCA", D("2")},
             {"OPT_20", std::string("N")},
             {"I3_03OR", D("200")},
             {"I3_03OD", D("250")},
             {"NOME_CONT", std::string("MARIA CONTADORA")},
             {"CPFCNPJ_CO", std::string("111.444.777-35")},
             {"CRC_CONT", std::string("SP123456")},
             {"EMAIL_CONT", std::string("maria@example.com")},
             {"FONE_CONT", std::string("19999990000")}});
  b.add(16, {{"ATV_BRASIL", std::string("S")},
             {"I2R_00", D("1")},
             {"I2R_01", std::string("SÍTIO BOA VISTA")},
             {"I2R_03", std::string("12345678")},
             {"I2R_04", D("50")},
             {"I2R_05", D("2")},
             {"I2R_06", std::string("ESTRADA MUNICIPAL KM 5")},
             {"CAEPF", std::string("12345678901234")},
             {"INSCR_ES", std::string("123.456.789")},
             {"NUM_IMR", std::string("SN")},
             {"COMP_IMR", std::string("")},
             {"DISTR_IMR", std::string("CAMPINAS")},
             {"UF_IMR", std::string("SP")},
             {"CODM_IMR", std::string("3509502")},
             {"CEP_IMR", D("13100000")},
             {"TIPO_CONTR", D("1")},
             {"CPFPJ_CONT", std::string("111.444.777-35")},
             {"NOME_CONTR", std::string("PEDRO CONDOMINO")},
             {"PERC_CONTR", D("50")}});
  b.add(21, {{"ATV_BRASIL", std::string("S")},
             {"COD_CONTA", D("0")},
             {"NRO_BANCO", std::string("000")},
             {"NOM_BANCO", std::string("Dinheiro")},
             {"PAIS_CTA", std::string("BR")}});
  b.add(21, {{"ATV_BRASIL", std::string("S")},
             {"COD_CONTA", D("1")},
             {"NRO_BANCO", std::string("001")},
             {"NOM_BANCO", std::string("BANCO DO BRASIL")},
             {"NRO_AGENC", D("1234")},
             {"NRO_CONTA", D("987654")},
             {"PAIS_CTA", std::string("BR")}});
  auto entry = [&](const char* kind, const char* value, const char* what) {
    b.add(19, {{"ATV_BRASIL", std::string("S")},
               {"DT_LC", day(15, 3, 2021)},
               {"TIPOCR", std::string(kind)},
               {"VALOR", D(value)},
               {"DESCR", std::string(what)},
               {"NROIMO", D("1")},
               {"COD_CONTA", D("1")},
               {"NUM_DOC", std::string("NF 12")},
               {"TIPODOC", D("1")},
               {"ID_PARTIC", std::string("11.222.333/0001-81")}});
  };
  entry("C", "100", "VENDA DE MILHO");
  entry("C", "100", "VENDA DE SOJA");
  entry("D", "250", "ADUBO");
  return b;
}

// The writer's settings with a municipality table of one city.
inline LcdprSettings settings() {
  LcdprSettings s;
  s.municipality = [](const std::string& city, const std::string& uf) {
    return city == "CAMPINAS" && uf == "SP" ? std::string("3509502") : std::string();
  };
  return s;
}

}  // namespace tx::rural::test
