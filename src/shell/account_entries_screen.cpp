// Command 12: the contributor's account entries keyed, listed, corrected and transferred.
#include "account_entries_screen.h"

#include <algorithm>
#include <optional>

#include "tx/payments/account_entries_tables.h"
#include "tx/screen/browse.h"
#include "tx/screen/colors.h"
#include "tx/screen/get.h"
#include "tx/screen/screen.h"
#include "tx/screen/windows.h"
#include "tx/store/layouts.h"
#include "tx/store/text.h"

namespace tx::shell {
namespace {

using payments::Account;
using payments::Chart;

constexpr int TOP = 6, LEFT = 3, BOTTOM = 16, RIGHT = 76;

std::string text(const Value& v) { return trimRight(std::get<std::string>(v)); }
int number(const Value& v) { return int(std::get<Decimal>(v).toInt()); }

// The entry form "Criando Lancamentos": the account's questions only; nullopt on Cancel or Esc.
std::optional<Record> entryForm(const Chart& chart, Record e, const std::string& title) {
  screen::LDialog* d = screen::LDLGSHOW(TOP, LEFT, BOTTOM, RIGHT, title);
  if (!d) return std::nullopt;
  auto& sf = screen::display().surface();
  const auto attr = screen::attrOf(d->colour);
  const int label = LEFT + 2, at = LEFT + 18;
  const char* labels[] = {"Conta", "Nome", "Valor", "CPF/CNPJ", "Mês inicial", "Mês final", "CPF dependente",
                          "Descrição"};
  for (int i = 0; i < 8; ++i) sf.write(TOP + 1 + i, label, labels[i], attr);

  Value conta = e.str("CDCONTA"), nome = e.str("DESCONTA"), valor = e.num("VALODESP"), doc = e.str("NROCGCCPF");
  Value ini = e.num("MESINI"), fim = e.num("MESFIM"), dep = e.str("CPFDEPEN"), descr = e.str("DESCRI");
  const Account* account = nullptr;
  auto showAccount = [&] {
    sf.write(TOP + 1, at + 7, std::string(size_t(RIGHT - at - 8), ' '), attr);
    if (account) sf.write(TOP + 1, at + 7, account->NMDESCRICA.substr(0, size_t(RIGHT - at - 8)), attr);
  };
  std::vector<screen::Get> gets(8);
  for (int i = 0; i < 8; ++i) {
    gets[size_t(i)].row = TOP + 1 + i;
    gets[size_t(i)].col = at;
  }
  gets[0].var = &conta;
  gets[0].picture = "@R 9.999";
  gets[0].width = 4;
  gets[0].valid = [&](Value& v) {
    payments::EntryCheck c = payments::checkAccount(chart, text(v));
    if (!c.ok) {
      screen::AVISOSN(c.message, 8);
      return false;
    }
    const Account* before = account;
    account = &chart.at(trimBlanks(text(v)));
    // A question the new account does not ask loses its answer.
    if (before != account) {
      if (!account->TEMDESCR) nome = std::string();
      if (!account->TEMOBSV) descr = std::string();
      if (!account->TEMCPF && !account->TEMCGC && (!before || before->CDCONTA[0] != '2')) doc = std::string();
      if (account->LIVROCX) ini = fim = Value(Decimal());
    }
    showAccount();
    return true;
  };
  gets[1].var = &nome;
  gets[1].picture = "@S50";
  gets[1].width = 60;
  gets[1].when = [&] { return account && account->TEMDESCR; };
  gets[2].var = &valor;
  gets[2].picture = "@Ez 99,999,999.99";
  gets[3].var = &doc;
  gets[3].width = 18;
  gets[3].when = [&] { return account && (account->TEMCPF || account->TEMCGC); };
  gets[3].picture = "@S18";
  for (int i : {4, 5}) {
    gets[size_t(i)].var = i == 4 ? &ini : &fim;
    gets[size_t(i)].picture = "99";
    gets[size_t(i)].when = [&] { return account && account->LIVROCX; };
  }
  gets[6].var = &dep;
  gets[6].picture = "@R 999.999.999-99";
  gets[6].width = 11;
  gets[7].var = &descr;
  gets[7].picture = "@S50";
  gets[7].width = 50;
  gets[7].when = [&] { return account && account->TEMOBSV; };
  if (chart.count(trimBlanks(text(conta)))) account = &chart.at(trimBlanks(text(conta)));
  showAccount();

  std::optional<Record> out;
  for (;;) {
    if (screen::READ(gets) == screen::ReadExit::Escaped) break;
    const std::string answer = screen::AVISOSN(" Confirma ? ", 3, {"Sim", "Não", "Cancela"});
    if (answer == "N") continue;
    if (answer != "S") break;
    Record r = e;
    r.set("CDCONTA", trimBlanks(text(conta)));
    r.set("DESCONTA", text(nome));
    r.set("VALODESP", std::get<Decimal>(valor));
    r.set("NROCGCCPF", text(doc));
    r.set("MESINI", Decimal(number(ini)));
    r.set("MESFIM", Decimal(number(fim)));
    r.set("CPFDEPEN", text(dep));
    r.set("DESCRI", text(descr));
    payments::EntryCheck c = payments::checkEntry(chart, r);
    if (!c.ok) {
      screen::AVISOSN(c.message, 8);
      continue;
    }
    out = r;
    break;
  }
  d->close();
  return out;
}

// FAZLANC: entries keyed one after the other until Cancel; each is saved when confirmed.
void keyEntries(const std::string& cpf, const Chart& chart) {
  Record e(layoutFor(payments::ENTRIES_TABLE));
  for (;;) {
    auto r = entryForm(chart, e, "Criando Lancamentos");
    if (!r) return;
    payments::AddedEntries added = payments::addEntries(cpf, {*r});
    if (!added.saved()) {
      std::vector<std::string> lines{added.error};
      for (const auto& k : added.checks) lines.insert(lines.end(), k.message.begin(), k.message.end());
      screen::AVISOSN(lines, 8);
      e = *r;
      continue;
    }
    // The next entry starts from this one: the value, months and description cleared.
    e = *r;
    e.set("VALODESP", Decimal());
    e.set("MESINI", Decimal());
    e.set("MESFIM", Decimal());
    e.set("DESCRI", std::string());
  }
}

// LANCAVAL with its outcome shown: the count, then each entry left pending and why.
void transfer(const std::string& cpf, const Chart& chart) {
  payments::SavedTransfer t = payments::transferAndSave(cpf, chart);
  std::vector<std::string> lines{t.report.done()};
  if (!t.error.empty()) lines.push_back(t.error);
  std::string why;
  auto data = payments::readEntriesReturn(cpf, &why);
  for (const auto& p : t.report.pending) {
    std::string item;
    if (data && p.index < data->records(payments::ENTRIES_TABLE).size())
      item = data->records(payments::ENTRIES_TABLE)[p.index].num("NROITEM").toString(0) + " ";
    lines.push_back("Pendente " + item + payments::accountShown(p.CDCONTA) + ": " + p.message);
  }
  screen::AVISOSN(lines, t.error.empty() && t.report.pending.empty() ? 0 : 8, {}, "Transferir");
}

// The list of entries: read only (Visualizar), or Enter corrects and Del deletes (Modificar).
void entryList(const std::string& cpf, const Chart& chart, bool editable) {
  for (;;) {
    std::string why;
    auto data = payments::readEntriesReturn(cpf, &why);
    if (!data) {
      screen::AVISOSN(why, 8);
      return;
    }
    std::vector<Record> entries = data->records(payments::ENTRIES_TABLE);
    std::vector<std::vector<Value>> rows;
    for (const auto& e : entries)
      rows.push_back({Value(payments::accountShown(trimBlanks(e.str("CDCONTA")))), Value(e.str("DESCONTA")),
                      Value(e.num("VALODESP")), Value(e.str("NROCGCCPF")), Value(e.num("MESINI")),
                      Value(e.num("MESFIM")), Value(std::string(e.logical("LANCADO") ? "S" : "N"))});
    if (rows.empty()) {
      screen::AVISOSN("Sem lançamentos", 0);
      return;
    }
    screen::VectorSource src(rows);
    const int top = 3, left = 1, bottom = 21, right = 78;
    auto& sf = screen::display().surface();
    auto saved = sf.save(top, left, bottom, right);
    sf.fill(top, left, bottom, right, U' ', 0x1F);
    sf.write(top, left, editable ? " Modificar lançamentos (Enter altera, Del exclui, Esc sai)" : " Lançamentos (Esc sai)",
             0x1F);
    screen::Browse list(src, top + 1, left, bottom, right);
    list.columns = {{"Conta", "", 0, 5},           {"Nome", "@S24", 1, 24}, {"Valor", "@E 99,999,999.99", 2, 13},
                    {"CPF/CNPJ", "", 3, 18},       {"Ini", "99", 4, 3},     {"Fim", "99", 5, 3},
                    {"Lanç", "", 6, 4}};
    bool again = false;
    for (;;) {
      screen::Event ev = list.run();
      if (ev.key == screen::key::Esc) break;
      if (!editable) continue;
      const size_t i = size_t(std::clamp<long>(src.pos, 0, long(entries.size()) - 1));
      if (ev.key == screen::key::Enter) {
        if (entries[i].logical("LANCADO")) {
          screen::AVISOSN("Lançamento já transferido para a declaração", 8);
          continue;
        }
        auto r = entryForm(chart, entries[i], "Alterando Lancamento");
        if (!r) continue;
        entries[i] = *r;
      } else if (ev.key == screen::key::Del) {
        if (screen::AVISOSN("Exclui o lançamento?", 2) != "S") continue;
        entries.erase(entries.begin() + long(i));
      } else {
        continue;
      }
      if (std::string e = payments::writeEntries(cpf, entries); !e.empty()) screen::AVISOSN(e, 8);
      again = true;
      break;
    }
    sf.restore(top, left, bottom, right, saved);
    if (!again) return;
  }
}

}  // namespace

void LANCAMEN(const std::string& cpf) {
  std::string why;
  auto chart = payments::readChart(&why);
  auto data = chart ? payments::readEntriesReturn(cpf, &why) : std::nullopt;
  if (!data) {
    screen::AVISOSN(why, 8);
    return;
  }
  const std::string name = trimRight(data->single(9)->str("NOMECONTR"));
  const std::vector<std::string> items{"Lancar", "Transferir", "Visualizar", "Modificar", "Sair"};
  std::vector<std::vector<Value>> rows;
  for (const auto& i : items) rows.push_back({Value(i)});
  const int top = 4, left = 20, width = 40, bottom = top + int(items.size()) + 1;
  for (;;) {
    screen::VectorSource src(rows);
    auto& sf = screen::display().surface();
    auto saved = sf.save(top, left, bottom, left + width - 1);
    sf.fill(top, left, bottom, left + width - 1, U' ', 0x1F);
    sf.write(top, left, (" Lancamentos para " + name).substr(0, size_t(width)), 0x1F);
    screen::Browse menu(src, top + 1, left, bottom, left + width - 1);
    menu.columns.push_back({"", "", 0, width - 2});
    int chosen = 5;
    for (;;) {
      screen::Event e = menu.run();
      if (e.key == screen::key::Esc) break;
      if (e.key == screen::key::Enter) {
        chosen = int(std::clamp<long>(src.pos, 0, long(items.size()) - 1)) + 1;
        break;
      }
    }
    sf.restore(top, left, bottom, left + width - 1, saved);
    switch (chosen) {
      case 1: keyEntries(cpf, *chart); break;
      case 2: transfer(cpf, *chart); break;
      case 3: entryList(cpf, *chart, false); break;
      case 4: entryList(cpf, *chart, true); break;
      default: return;
    }
  }
}

}  // namespace tx::shell
