// The print job driver: one contributor's pages and copies, appendices, kept copies, sending.
#include "tx/reports/print_job.h"

#include <cstdio>

#include "tx/reports/cash_analysis.h"
#include "tx/reports/gain_statements.h"
#include "tx/reports/individual_income.h"
#include "tx/reports/page_render.h"
#include "tx/reports/print_files.h"
#include "tx/reports/printers.h"
#include "tx/reports/rural_printout.h"

namespace tx::reports {

PrintJob::PrintJob(JobSettings settings) : settings_(std::move(settings)) {
  // The cash analysis: page 5 and the balance block of the summary.
  producers[5] = MALHA_FINA;
  balance = BALANCO;
  // Income from individuals and cash-book expenses by month: page 17.
  producers[17] = PAGINA17;
  // The capital-gain and variable-income statements: pages 6 and 7, appendices 60 and 70.
  producers[6] = [](DeclarationPrinter& p) { IMPGANHO(p); };
  producers[7] = [](DeclarationPrinter& p) { GRV_IMP(p); };
  producers[60] = producers[6];
  producers[70] = producers[7];
  // The rural-activity annex: pages 14 and 15, appendix 140.
  producers[14] = ruralPage14;
  producers[15] = ruralPage15;
  producers[140] = ruralAppendix;
}

std::string PrintJob::addContributor(const Contributor& who) {
  const JobSettings& s = settings_;
  DeclarationPrinter printer(device_, s, who);
  for (const auto& [page, p] : producers) printer.setProducer(page, p);
  if (balance) printer.setBalance(balance);

  std::vector<int> pages = s.pages;
  auto [first, last] = pageRange(s.QUEIMP, s.QUEPAG);
  if (pages.empty() && first > 0)
    for (int p = first; p <= last; ++p) pages.push_back(p);
  if (pages.empty()) return {};

  for (int copy = 0; copy < std::max(1, s.NRO_VIAS); ++copy)
    for (int page : pages) printer.FOLHA(page, pages.front());

  // Appendices of the whole return: the notes (statements and rural pages come from their
  // producers).
  if (s.pages.empty() && first == 1 && last == 6) {
    device_.moveTo(0, 0);  // ends the last page (without a stray blank on a new one)
    printer.QLIN() = 0;
    for (int appendix : {60, 70}) {
      auto it = producers.find(appendix);
      if (it != producers.end()) it->second(printer);
    }
    PageSettings notes = s;
    notes.NQUENOTA = 1;
    DeclarationPrinter notesPrinter(device_, notes, who);
    notesPrinter.QLIN() = printer.QLIN();
    notesPrinter.FOLHA(9);
    printer.QLIN() = notesPrinter.QLIN();
    auto rural = producers.find(140);
    if (rural != producers.end()) rural->second(printer);
  }
  const bool labels = (s.QUEIMP == 12 && s.QUEMOD == 1) || (s.QUEIMP == 14 && (s.QUEMOD == 1 || s.QUEMOD == 2));
  if (!labels && printer.QLIN() > 0 && s.QUEIMP != 9 && s.QUECON == 1) device_.eject();

  std::string part = device_.take();
  file_ += part;
  if (s.MOSCPF != "S") return {};
  // The contributor's own copy: PROV-DOS.TXT renamed to CPF + names.
  const std::string prov = s.LOCTRAB + CONTRIBUTOR_FILE;
  std::string err = writePrivateFile(prov, part);
  if (!err.empty()) return prov + ": " + err;
  const Record* reg = who.data->single(9);
  const std::string kept = s.LOCTRAB + keptCopyName(who.data->cpf, reg ? reg->str("NOMECONTR") : "");
  if (std::rename(prov.c_str(), kept.c_str()) != 0) return kept + ": não foi possível gravar a cópia";
  return {};
}

std::string PrintJob::writeJobFile() const { return writePrivateFile(jobFilePath(), file_); }

SendOutcome sendPrintFile(const std::string& destination, const std::string& workFolder, const std::string& name) {
  SendOutcome out;
  const std::string path = workFolder + PrintJob::JOB_FILE_NAME;
  auto bytes = readWholeFile(path);
  if (!bytes || !dropTrailingFormFeed(*bytes)) {
    out.error = "Nada para imprimir!!";
    return out;
  }
  if (std::string err = writePrivateFile(path, *bytes); !err.empty()) {
    out.error = "Erro de leitura " + path + ": " + err;
    return out;
  }
  const std::string base = workFolder + safeFileNamePart(name);
  auto makePdf = [&]() -> bool {
    out.pdf = base + ".pdf";
    out.error = renderPdf(paginate(*bytes), out.pdf, name);
    return out.error.empty();
  };
  if (destination == NAO_DOS) {
    if (std::string err = writePrivateFile(base + ".txt", *bytes); !err.empty()) {
      out.error = base + ".txt: " + err;
      return out;
    }
    if (!makePdf()) return out;
    ProgramRun r = runExternal(pdfViewer(out.pdf));
    if (!r.started) out.error = "Não foi possível abrir o visualizador de PDF";
    return out;
  }
  if (destination == SEM_IMPRESSORA) {
    out.showPager = true;
    return out;
  }
  if (rawQueue(destination)) {
    out.error = sendToQueue(destination, path, name, true);
    return out;
  }
  if (!makePdf()) return out;
  out.error = sendToQueue(destination, out.pdf, name, false);
  return out;
}

}  // namespace tx::reports
