// The list of currencies in cash of the capital-gain entry, name and official code.
#include "tx/gains/currencies.h"

#include "tx/store/text.h"

namespace tx::gains {

const std::vector<Currency>& currencies() {
  static const std::vector<Currency> list = {
      {"Bolivar (Venezuela)", "VENEZUE"},
      {"Boliviano (Bolivia)", "BOLIVIA"},
      {"Coroa (Suecia)", "SUECIA"},
      {"Coroa Dinamarquesa (Dinamarca)", "DINAMAR"},
      {"Coroa Eslovaca (Republica Eslovaca)", "ESLOVAQ"},
      {"Coroa Norueguesa (Noruega)", "NORUEGA"},
      {"Coroa Tcheca (Republica Theca)", "TCHECO"},
      {"Dolar (Australia)", "AUSTRAL"},
      {"Dolar (Canada)", "CANADA"},
      {"Dolar (Estados Unidos)", "USA"},
      {"Escudo (Portugal)", "PORTUGA"},
      {"Euro (Uniao Europeia)", "EURO"},
      {"Florim (Hungria)", "HUNGRIA"},
      {"Florim Holandes (Holanda)", "HOLANDA"},
      {"Franco (Belgica)", "BELGICA"},
      {"Franco (Franca)", "FRANCA"},
      {"Franco (Luxemburgo)", "LUXEMBU"},
      {"Franco (Suica)", "SUICA"},
      {"Guarani (Paraguai)", "PARAGUA"},
      {"Iene (Japao)", "JAPAO"},
      {"Iuan Renmimbi (China)", "CHINA"},
      {"Libra (Egito)", "EGITO"},
      {"Libra Esterlina (Reino Unido)", "REINOU"},
      {"Lira (Italia)", "ITALIA"},
      {"Marco (Alemanha)", "ALEMANH"},
      {"Marco Finlandes (Finlandia)", "FINLAND"},
      {"Novo Sol (Peru)", "PERU"},
      {"Outra moeda 1", "OUTRA1"},
      {"Outra moeda 2", "OUTRA2"},
      {"Outra moeda 3", "OUTRA3"},
      {"Outra moeda 4", "OUTRA4"},
      {"Outra moeda 5", "OUTRA5"},
      {"Peseta (Espanha)", "ESPANHA"},
      {"Peso (Argentina)", "ARGENTI"},
      {"Peso (Chile)", "CHILE"},
      {"Peso (Colombia)", "COLOMB"},
      {"Peso (Filipinas)", "FILIPIN"},
      {"Peso (Mexico)", "MEXICO"},
      {"Peso (Uruguai)", "URUGUAI"},
      {"Rand (Africa do Sul)", "AFRICAS"},
      {"Rublo (Russia)", "RUSSIA"},
      {"Rupia (India)", "INDIA"},
      {"Shekel (Israel)", "ISRAEL"},
      {"Sucre (Equador)", "EQUADOR"},
      {"Won (Coreia do Norte)", "COREIAN"},
      {"Won (Coreia do Sul)", "COREIAS"},
      {"Xelim (Austria)", "AUSTRIA"},
  };
  return list;
}

std::string currencyCode(std::string_view name) {
  const std::string wanted = upperAscii(trimBlanks(std::string(name)));
  for (const Currency& c : currencies())
    if (upperAscii(c.name) == wanted) return c.code;
  return {};
}

}  // namespace tx::gains
