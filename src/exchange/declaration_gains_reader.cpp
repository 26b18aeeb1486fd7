// The capital-gain records of a declaration file: property ("61"), movables ("62", "64"),
// shares ("63", "73"), foreign currency ("74"), their purchasers ("65"), cost parcels ("66") and
// monthly receipts ("70" to "72"), each alienation numbered in file order and found again by the
// file's three-character reference.
#include "declaration_gains_reader.h"

#include <algorithm>

#include "import_fields.h"
#include "tx/exchange/value_forms.h"
#include "tx/store/layouts.h"
#include "tx/store/text.h"

namespace tx::exchange::detail {
namespace {

const char* const kPropertyNatures[] = {"Venda",
                                        "Desapropriacao",
                                        "Dacao em pagamento",
                                        "Doacao em Adianta.da Legitima",
                                        "Outras Doacoes",
                                        "Procuracao em Causa Propria",
                                        "Promessa de Compra e Venda",
                                        "Cessao de Direitos/Creditos",
                                        "Dissolucao Sociedade Conjugal",
                                        "Outros",
                                        "Permuta com Recebime.de Torna",
                                        "Transmissao Causa Mortis"};

// The text of a nature code (CODNATUR): property codes 1-12; a movable abroad also 11, 13-15.
std::string natureText(int code, bool movable) {
  if (movable) {
    switch (code) {
      case 11: return "Resgate Aplicacao Financeira";
      case 13: return "Credito de Juros de Aplicacao";
      case 14: return "Alienacao de Acoes em Bolsa";
      case 15: return "Alienacao de Acoes em Balcao";
      default: break;
    }
  }
  return code >= 1 && code <= 12 ? kPropertyNatures[code - 1] : "Outros";
}

// The file's nature of a property (1-13) as our code.
int propertyNature(long long file) {
  static const int codes[] = {1, 11, 2, 3, 5, 6, 7, 8, 1, 9, 10, 12, 4};
  return file >= 1 && file <= 13 ? codes[file - 1] : 1;
}

// The file's nature of a movable (1-17; 0 tells interest, stock exchange and over-the-counter
// sales apart by the description) as our code.
int movableNature(long long file, const std::string& description) {
  static const int codes[] = {1, 1, 2, 3, 5, 6, 7, 8, 12, 10, 9, 11, 13, 14, 15, 16, 11};
  if (file >= 1 && file <= 17) return codes[file - 1];
  const std::string up = upperAscii(description);
  if (up.find("JUROS") != std::string::npos) return 13;
  if (up.find("BOLSA") != std::string::npos) return 14;
  if (up.find("BALCAO") != std::string::npos) return 15;
  return 11;
}

// The participation of a shares alienation: the file's letter -> its kind of share, TIPOPART
// and the text of the participation.
struct Participation {
  char letter;
  int shareKind, code;
  const char* text;
};
const Participation kParticipations[] = {{'A', 1, 1, "Acoes"},
                                         {'Q', 3, 2, "Quotas"},
                                         {'F', 3, 3, "FII (Fundo Inves.Imobiliario)"},
                                         {'P', 4, 4, "Fundos de Inves.Participacoes"},
                                         {'C', 1, 5, "FI.Cotas de Inv.Fundos Partic"},
                                         {'E', 1, 6, "FInves em Empresas Emergentes"},
                                         {'O', 1, 7, "Outros"}};

const char* const kLots[] = {"Acao P.Nominativa", "Acao O.Nominativa", "Quotas           ", "Outros          "};

bool one(const FixedLine& b, int at) { return b.flag(at) == '1'; }
int numberOf(const Record& r, const char* field) { return int(r.num(field).toInt()); }

}  // namespace

GainsReader::GainsReader(ReturnData& data, std::string cpf, bool currentFile, int baseYear, ProblemSink& sink)
    : data_(data), cpf_(std::move(cpf)), current_(currentFile), baseYear_(baseYear), sink_(sink) {}

bool GainsReader::handles(const std::string& type) {
  return type.size() == 2 && type >= "60" && type <= "75" && std::isdigit(static_cast<unsigned char>(type[1]));
}

void GainsReader::clearOld() {
  if (cleared_) return;
  cleared_ = true;
  // The taxpayer's alienations (not the variable-income worksheet lines) and their parcels and
  // operations are replaced by the file's.
  std::erase_if(data_.tables[7], [](const Record& r) {
    const int k = numberOf(r, "TIPO_BEM");
    return k == 1 || k == 2 || k == 3 || k == 5;
  });
  std::erase_if(data_.tables[8], [](const Record& r) { return numberOf(r, "RVAR_NRO") == 0; });
}

void GainsReader::read(const std::string& type, const FixedLine& b) {
  clearOld();
  if (type == "61") property(b);
  else if (type == "62") movable(b);
  else if (type == "63") shares(b);
  else if (type == "64") abroad(b);
  else if (type == "65") purchaser(b);
  else if (type == "66") parcel(b);
  else if (type == "70" || type == "71" || type == "72") month(type, b);
  else if (type == "73") shareOperation(b);
  else if (type == "74") currency(b);
  // "60", "67" to "69" and "75" carry nothing the tables keep.
}

Record& GainsReader::alienation(int kind, const FixedLine& b) {
  Record& a = data_.add(7);
  put(a, "BEM_NRO", Decimal(next_++));
  put(a, "TIPO_BEM", Decimal(kind));
  if (kind != 5) put(a, "REFIRPF", b.text(32, 34));
  return a;
}

Record* GainsReader::byReference(const FixedLine& b) {
  const std::string ref = b.text(32, 34);
  if (skipped_.count(ref)) return nullptr;
  Record* found = nullptr;
  for (Record& r : data_.tables[7])
    if (numberOf(r, "TIPO_BEM") != 4 && numberOf(r, "TIPO_BEM") != 5 && r.str("REFIRPF") == ref) found = &r;
  if (!found) sink_.add(b.number(), "registro " + b.type() + ": alienação " + ref + " não encontrada");
  return found;
}

void GainsReader::property(const FixedLine& b) {
  if (b.flag(35) == '0') return;
  // A base year's return gives only the alienations still being received.
  if (!current_ && (b.flag(553) == '0' || !b.date(871, 878).empty())) {
    skipped_.insert(b.text(32, 34));
    return;
  }
  Record& a = alienation(1, b);
  const int n = numberOf(a, "BEM_NRO");
  put(a, "CPFALIEN", b.text(12, 22));
  put(a, "ESPC_BEM", b.text(36, 187));
  const int nature = propertyNature(b.number(448, 449));
  put(a, "CODNATUR", Decimal(nature));
  put(a, "NATUOPER", natureText(nature, false));
  for (auto [field, from, to] : {std::tuple{"RUAIMO", 188, 202}, {"ENDEIMO", 203, 232}, {"NUMIMO", 243, 248},
                                 {"COMPIMO", 249, 268}, {"BAIRIMO", 270, 289}, {"CEPIMO", 290, 297},
                                 {"MUNICIMO", 303, 332}, {"UFIMO", 343, 344}})
    put(a, field, b.text(from, to));
  put(a, "BEMBRASIL", "S");
  put(a, "DATA_ADQ", b.date(408, 415));
  put(a, "CUS_ATUAL", b.amount(416, 428));
  put(a, "PARCOMPRA", yesNo(one(b, 429)));
  put(a, "PEQ_VALOR", yesNo(one(b, 430)));
  put(a, "UNIC_IMOV", yesNo(!one(b, 431)));
  put(a, "OUTRAVEN", yesNo(one(b, 432)));
  put(a, "USA_ART31", yesNo(one(b, 433)));
  const Decimal applied = b.amount(435, 447);
  put(a, "VAL_PARTE", applied);
  put(a, "USU_440", yesNo(applied.isZero()));
  put(a, "DATA_ALI", b.date(521, 528));
  put(a, "VEN_PRAZO", yesNo(one(b, 553)));
  put(a, "VAL_ALI", b.amount(554, 566));
  put(a, "VAL_CORR", b.amount(567, 579));
  put(a, "GANHOAN", b.amount(594, 606));
  Decimal received = b.amount(607, 619), brokerage = b.amount(620, 632);
  put(a, "GAN_TRIV", b.amount(646, 658));
  put(a, "PERIMP", b.scaled(659, 667, 6));
  put(a, "VAL_IMPOSV", b.amount(772, 784));
  if (current_) {
    put(a, "VAL_IMPOSP", b.amount(798, 810));
    put(a, "IMPPAGO", b.amount(824, 836));
    put(a, "VAL_NAOTRI", b.amount(837, 849));
    put(a, "VAL_TRIBU", b.amount(850, 862));
    put(a, "VAL_RECOL", b.amount(694, 706));
  } else {
    received = received + b.amount(694, 706);
    brokerage = brokerage + b.amount(707, 719);
  }
  put(a, "CORR_ANTE", brokerage);
  receivedEarlier_[n] = received;
  put(a, "DATA_PAR", b.date(871, 878));
}

void GainsReader::movable(const FixedLine& b) {
  if (!current_ && (b.flag(316) == '0' || !b.date(621, 628).empty())) {
    skipped_.insert(b.text(32, 34));
    return;
  }
  Record& a = alienation(2, b);
  const int n = numberOf(a, "BEM_NRO");
  put(a, "CPFALIEN", b.text(12, 22));
  put(a, "BEMBRASIL", yesNo(one(b, 35)));
  const std::string description = b.text(36, 187);
  put(a, "ESPC_BEM", description);
  put(a, "SUJREG", yesNo(one(b, 188)));
  put(a, "DATA_ADQ", b.date(189, 196));
  put(a, "CUS_ATUAL", b.amount(197, 209));
  put(a, "PEQ_VALOR", yesNo(one(b, 210)));
  const int nature = movableNature(b.number(211, 212), description);
  put(a, "CODNATUR", Decimal(nature));
  put(a, "NATUOPER", natureText(nature, true));
  const Date sold = b.date(284, 291);
  put(a, "DATA_ALI", sold);
  if (nature == 9 || nature == 13 || nature == 14) {
    // The taxpayer is the purchaser, from the alienation's date.
    put(a, "DATA_ADQ", sold);
    putDoc(a, "CPFADQ", cpf_);
    put(a, "MAISDE1", "N");
  }
  put(a, "VEN_PRAZO", yesNo(one(b, 316)));
  put(a, "VAL_ALI", b.amount(317, 329));
  put(a, "VAL_CORR", b.amount(330, 342));
  Decimal earlierGain = b.amount(344, 356);
  Decimal received = b.amount(357, 369), brokerage = b.amount(370, 382);
  const Decimal taxable = b.amount(396, 408);
  put(a, "GAN_TRIV", taxable);
  put(a, "PERIMP", b.scaled(409, 417, 6));
  put(a, "VAL_IMPOSV", b.amount(418, 430));
  if (current_) {
    put(a, "IMPPAGO", b.amount(431, 443));
    put(a, "VAL_NAOTRI", b.amount(587, 599));
    put(a, "VAL_TRIBU", b.amount(600, 612));
  } else {
    received = received + b.amount(444, 456);
    brokerage = brokerage + b.amount(457, 469);
    earlierGain = earlierGain + taxable;
  }
  put(a, "GANHOAN", earlierGain);
  put(a, "CORR_ANTE", brokerage);
  receivedEarlier_[n] = received;
  put(a, "DATA_PAR", b.date(621, 628));
}

void GainsReader::shares(const FixedLine& b) {
  if (!current_ && (b.flag(443) == '0' || !b.date(853, 860).empty())) {
    skipped_.insert(b.text(32, 34));
    return;
  }
  Record& a = alienation(3, b);
  const int n = numberOf(a, "BEM_NRO");
  put(a, "CPFALIEN", b.text(1, 11));
  put(a, "ESPC_BEM", b.text(35, 199));
  put(a, "CGC_SOCIE", digitsOf(b.text(187, 200)));
  put(a, "CID_SOCIE", b.text(205, 234));
  put(a, "EST_SOCIE", b.text(245, 246));
  const std::string nature = b.text(247, 248);
  put(a, "COD_OPER", Decimal(nature == "11" ? 4 : nature == "12" ? 2 : nature == "13" ? 3 : 1));
  const char letter = b.flag(319);
  for (const Participation& p : kParticipations)
    if (p.letter == letter) {
      put(a, "TIPOPART", Decimal(p.code));
      put(a, "NATUOPER", p.text);
      shareKind_[n] = p.shareKind;
    }
  put(a, "DATA_ALI", b.date(411, 418));
  put(a, "VEN_PRAZO", yesNo(one(b, 443)));
  put(a, "VAL_ALI", b.amount(444, 456));
  put(a, "VAL_CORR", b.amount(457, 469));
  put(a, "PEQ_VALOR", yesNo(one(b, 470)));
  put(a, "GANHOAN", b.amount(472, 484));
  put(a, "CUS_ATUAL", b.amount(524, 536));
  put(a, "GAN_TRIV", b.amount(537, 549));
  Decimal received = b.amount(550, 562);
  put(a, "CORR_ANTE", b.amount(563, 575));
  put(a, "GAN_TRIP", b.amount(589, 601));
  put(a, "PERIMP", b.scaled(602, 610, 6));
  put(a, "VAL_IMPOSV", b.amount(611, 623));
  put(a, "IMP_DIFE", b.amount(780, 792));
  if (current_) {
    put(a, "VAL_IMPOSP", b.amount(611, 623));
    put(a, "LEI_11083", b.amount(624, 636));
    put(a, "IMPPAGO", b.amount(650, 662));
    put(a, "VAL_RECOL", b.amount(663, 675));
  } else {
    received = received + b.amount(663, 675);
  }
  receivedEarlier_[n] = received;
  put(a, "DATA_PAR", b.date(853, 860));
}

void GainsReader::abroad(const FixedLine& b) {
  Record* a = byReference(b);
  if (!a) return;
  put(*a, "BEMBRASIL", "N");
  put(*a, "DOLARVEN", b.scaled(42, 48, 4));
  put(*a, "VALALIUS", b.amount(49, 61));
  put(*a, "VAL_CORR", b.amount(114, 126));
  put(*a, "GAN_TRIV", b.amount(140, 152));
  put(*a, "DOLARAQU", b.scaled(220, 226, 4));
  put(*a, "AQUI_BR", b.amount(240, 252));
  put(*a, "AQUI_US", b.amount(258, 270));
  const std::string country = b.text(276, 278);
  put(*a, "CODEXTE", trimBlanks(country) == "000" ? std::string() : country);
  put(*a, "IMP_PAGEX", b.amount(339, 351));
}

void GainsReader::purchaser(const FixedLine& b) {
  Record* a = byReference(b);
  if (!a) return;
  std::string doc = trimBlanks(b.text(36, 49));
  doc = documentMask(digitsOf(doc.empty() ? cpf_ : doc));
  put(*a, "CPFNOME", trimRight(a->str("CPFNOME")) + doc + "," + b.text(50, 102) + ",");
  put(*a, "MAISDE1", "S");
}

void GainsReader::parcel(const FixedLine& b) {
  Record* a = byReference(b);
  if (!a) return;
  const Decimal number = a->num("BEM_NRO");
  Record& p = data_.add(8);
  put(p, "BEM_NRO", number);
  put(p, "DATA_CUST", b.date(35, 42));
  put(p, "VALOR_CUST", b.amount(43, 55));
  put(p, "PER_CUST", b.scaled(56, 64, 6));
  put(p, "CUST_UNI", b.amount(65, 77));
  put(p, "PER_RED", Decimal(b.number(78, 80)));
  put(p, "PER_RED1", b.scaled(87, 95, 8));
  put(p, "PER_RED2", b.scaled(96, 104, 8));
}

void GainsReader::month(const std::string& type, const FixedLine& b) {
  if (!current_) return;
  if (type == "70" && b.flag(35) != '2') return;
  if (type == "72" && b.flag(36) == '5') return;
  Record* a = byReference(b);
  if (!a) return;
  const int shift = type == "70" ? 0 : type == "71" ? 1 : 2;  // day and month move one place per type
  const int day = int(b.number(36 + shift, 37 + shift)), m = int(b.number(38 + shift, 39 + shift));
  if (m < 1 || m > 12) {
    sink_.add(b.number(), "registro " + type + ": mês inválido");
    return;
  }
  const std::string mm = two(m);
  put(*a, "DIA_REC" + mm, Decimal(day));
  if (type == "70") {
    put(*a, "REC_USA" + mm, b.amount(44, 56));
    put(*a, "VAL_COR" + mm, b.amount(57, 69));
    put(*a, "VAL_TRI" + mm, b.amount(96, 108));
    put(*a, "IMP_DEV" + mm, b.amount(109, 121));
    put(*a, "IMP_LEI" + mm, b.amount(122, 134));
    put(*a, "IMP_PAG" + mm, b.amount(148, 160));
  } else if (type == "71") {
    put(*a, "REC_MES" + mm, b.amount(58, 70));
    put(*a, "VAL_COR" + mm, b.amount(71, 83));
    put(*a, "VAL_A31" + mm, b.amount(276, 288));
    put(*a, "VAL_TRI" + mm, b.amount(333, 345));
    put(*a, "IMP_DEV" + mm, b.amount(368, 380));
    put(*a, "IMP_PAG" + mm, b.amount(407, 419));
  } else {
    put(*a, "VAL_COR" + mm, b.amount(72, 84));
    put(*a, "IMP_LEI" + mm, b.amount(172, 184));
    put(*a, "IMP_PAG" + mm, b.amount(198, 210));
    if (b.flag(36) == '3') {
      put(*a, "REC_USA" + mm, b.amount(59, 71));
      put(*a, "VAL_USA" + mm, b.scaled(211, 223, 4));
    } else {
      put(*a, "REC_MES" + mm, b.amount(59, 71));
    }
  }
}

Record& GainsReader::operation(const Record& a, int type) {
  const Decimal number = a.num("BEM_NRO");
  Record& o = data_.add(8);
  put(o, "BEM_NRO", number);
  put(o, "TIPO_OPER", Decimal(type));
  return o;
}

// The quantity held of the shares being read is sold whole at the alienation.
void GainsReader::closeShares() {
  if (!sharesOf_) return;
  for (Record& a : data_.tables[7])
    if (numberOf(a, "TIPO_BEM") == 3 && numberOf(a, "BEM_NRO") == sharesOf_) {
      put(a, "MOV_ACAO", Decimal(sharesHeld_));
      const Record copy = a;
      Record& sale = operation(copy, 3);
      put(sale, "MOV_ACAO", Decimal(sharesHeld_));
      put(sale, "VALOR_CUST", copy.num("VAL_ALI"));
      put(sale, "DATA_CUST", copy.date("DATA_ALI"));
      put(sale, "SALDO_ACAO", Decimal());
      break;
    }
  sharesOf_ = 0;
  sharesHeld_ = 0;
}

void GainsReader::shareOperation(const FixedLine& b) {
  Record* found = byReference(b);
  if (!found) return;
  const Record a = *found;
  const int n = numberOf(a, "BEM_NRO");
  if (n != sharesOf_) {
    closeShares();
    sharesOf_ = n;
  }
  int kind = int(b.number(39, 39));
  if (kind < 1 || kind > 4) kind = shareKind_.count(n) ? shareKind_[n] : 1;
  const long long quantity = b.number(100, 112);
  sharesHeld_ += quantity;
  Record& o = operation(a, 2);
  put(o, "TIPO_ACAO", Decimal(kind));
  put(o, "LOTE", kLots[kind - 1]);
  put(o, "MOV_ACAO", Decimal(quantity));
  put(o, "CM_PONDER", b.scaled(113, 127, 6));
  put(o, "VALOR_CUST", b.amount(128, 140));
  put(o, "DATA_CUST", a.date("DATA_ALI"));
  put(o, "SALDO_ACAO", Decimal(sharesHeld_));
}

void GainsReader::currency(const FixedLine& b) {
  if (!current_) return;  // a sale of currency is never received in instalments
  const std::string name = b.text(42, 81);
  if (!currencyOf_ || name != currency_) {
    Record& a = alienation(5, b);
    currencyOf_ = numberOf(a, "BEM_NRO");
    currency_ = name;
    put(a, "ESPC_BEM", name);
    put(a, "CPFALIEN", b.text(12, 22));
  }
  Record* a = nullptr;
  for (Record& r : data_.tables[7])
    if (numberOf(r, "TIPO_BEM") == 5 && numberOf(r, "BEM_NRO") == currencyOf_) a = &r;
  const int type = int(b.number(82, 82));
  const Date date = b.date(172, 179);
  if (type == 3) {
    put(*a, "CPFALIEN", b.text(12, 22));
    put(*a, "NOME_ADQ", b.text(98, 157));
    putDoc(*a, "CPFADQ", b.text(158, 171));
    put(*a, "DATA_ALI", date);
    put(*a, "VAL_ALI", b.amount(180, 192));
    put(*a, "MOV_ACAO", Decimal(b.number(193, 205)));
    put(*a, "CM_PONDER", b.scaled(208, 222, 6));
    put(*a, "CUS_ATUAL", b.amount(223, 235));
    const Record copy = *a;
    Record& sale = operation(copy, 3);
    put(sale, "DATA_CUST", date);
    put(sale, "MOV_ACAO", Decimal(b.number(193, 205)));
    put(sale, "VALOR_CUST", b.amount(180, 192));
    put(sale, "SALDO_ACAO", Decimal(b.number(262, 274)));
    put(sale, "LOTE", b.text(83, 88));
    return;
  }
  const Record copy = *a;
  Record& o = operation(copy, type == 1 ? 1 : 2);
  put(o, "DATA_CUST", date);
  put(o, "LOTE", b.text(83, 88));
  if (type == 1) {
    put(o, "MOV_ACAO", Decimal(b.number(262, 274)));
    put(o, "VALOR_CUST", b.amount(249, 261));
  } else {
    put(o, "MOV_ACAO", Decimal(b.number(193, 205)));
    put(o, "VALOR_CUST", b.amount(180, 192));
  }
}

void GainsReader::finish() {
  if (!cleared_) return;
  closeShares();
  for (Record& a : data_.tables[7]) {
    const int kind = numberOf(a, "TIPO_BEM");
    if (kind == 4) continue;
    const Date sold = a.date("DATA_ALI");
    const Decimal value = a.num("VAL_ALI");
    if (!sold.empty() && sold.year() < baseYear_) {
      // An alienation of an earlier year whose instalments are received in this one.
      put(a, "VENDAANT", "S");
      put(a, "VAL_ANTE", value);
      put(a, "VAL_DIFE", value - receivedEarlier_[numberOf(a, "BEM_NRO")]);
    }
    // The taxable gain as a percentage of the net value.
    const Decimal taxable = a.num("GAN_TRIV"), net = value - a.num("VAL_CORR");
    const Decimal hundred(100);
    put(a, "PER_TRI", taxable > Decimal() && net > Decimal() ? (taxable / net * hundred).round(6) : Decimal());
  }
}

}  // namespace tx::exchange::detail
