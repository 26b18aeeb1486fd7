// Placing sealed documents in the official program's data folder and rebuilding its list of
// returns.
#include "tx/exchange/official_folder.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <pugixml.hpp>
#include <sstream>
#include <thread>

#include "tx/exchange/control_file.h"
#include "tx/exchange/declaration.h"

extern char** environ;

namespace tx::exchange {
namespace fs = std::filesystem;
namespace {

const char* const kNoReceipt = "-0000000000";

// The program's own folder inside the data folder: staging areas, locks, quarantine.
std::string privateFolder(const OfficialFolder& f) {
  return f.folder + ".tx2022/";
}

bool readFile(const std::string& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::stringstream b;
  b << in.rdbuf();
  out = b.str();
  return !in.bad();
}

bool writeFile(const std::string& path, const std::string& text) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n <= 0) {
      ::close(fd);
      return false;
    }
    done += size_t(n);
  }
  bool ok = ::fsync(fd) == 0;
  return ::close(fd) == 0 && ok;
}

// Runs the program with the argument vector (no shell) and waits; the exit status, or -1.
int run(const std::vector<std::string>& argv) {
  if (argv.empty()) return -1;
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid;
  if (posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) return -1;
  int st = 0;
  while (waitpid(pid, &st, 0) < 0)
    if (errno != EINTR) return -1;
  return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

// An exclusive lock on a file of the private folder, held while the object lives.
class FolderLock {
 public:
  FolderLock(const std::string& path, int seconds) {
    fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd_ < 0) return;
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    for (;;) {
      struct flock l {};
      l.l_type = F_WRLCK;
      l.l_whence = SEEK_SET;
      if (::fcntl(fd_, F_OFD_SETLK, &l) == 0) {
        held_ = true;
        return;
      }
      if (std::chrono::steady_clock::now() >= until) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
  }
  ~FolderLock() {
    if (fd_ >= 0) ::close(fd_);
  }
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;
  bool held() const { return held_; }

 private:
  int fd_ = -1;
  bool held_ = false;
};

std::vector<std::string> notPlaced(const OfficialFolder& f) {
  std::string tool = f.hashCommand.empty() ? std::string("tx2022-hash") : f.hashCommand.front();
  return {"A declaração não foi transferida",
          "Confira se a pasta de instalação do IRPF é: ", f.folder,
          "Corrija o local no envia para a receita\t ",
          "Verifique também o programa de controle " + tool};
}

// Writes `text` as `name` in a fresh staging folder and runs the hash tool on it (twice when
// the first run leaves no control file). True when the tool exited 0 and wrote a control file
// that did not exist before it ran.
bool sealInStaging(const OfficialFolder& f, const std::string& staging, const std::string& name,
                   const std::string& text) {
  std::error_code ec;
  fs::remove_all(staging, ec);
  if (!fs::create_directories(staging, ec) && !fs::is_directory(staging)) return false;
  const std::string doc = staging + name;
  const std::string conf = controlPathOf(doc);
  if (!writeFile(doc, text)) return false;
  for (int attempt = 0; attempt < 2; ++attempt) {
    fs::remove(conf, ec);  // only a control file written by this run counts
    std::vector<std::string> argv = f.hashCommand;
    argv.push_back(doc);
    int status = run(argv);
    bool written = fs::is_regular_file(conf, ec) && fs::file_size(conf, ec) > 0;
    if (status == 0 && written) return true;
    fs::remove(conf, ec);
    if (status != 0 && status != -1) return false;  // the tool refused the document
  }
  return false;
}

// Moves the sealed pair from the staging folder into `target` (document first).
bool moveIn(const std::string& staging, const std::string& target, const std::string& name) {
  std::error_code ec;
  const std::string doc = staging + name, conf = controlPathOf(doc);
  fs::rename(doc, target + name, ec);
  if (ec) return false;
  fs::rename(conf, controlPathOf(target + name), ec);
  if (ec) return false;
  if (int d = ::open(target.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); d >= 0) {
    ::fsync(d);
    ::close(d);
  }
  return true;
}

bool digitsOnly(const std::string& s) {
  return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos;
}

// The taxpayer's document CPF-nnnnnnnnnn.xml in its folder ("" when there is none).
std::string findDocument(const fs::path& folder, const std::string& cpf) {
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(folder, ec)) {
    std::string n = e.path().filename().string();
    if (n.size() == 11 + 11 + 4 && n.compare(0, 11, cpf) == 0 && n[11] == '-' &&
        digitsOnly(n.substr(12, 10)) && n.compare(22, 4, ".xml") == 0)
      return e.path().string();
  }
  return "";
}

std::string stamp() {
  auto now = std::chrono::system_clock::now().time_since_epoch();
  return std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

}  // namespace

std::vector<std::string> defaultHashCommand() {
  std::error_code ec;
  fs::path self = fs::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    fs::path beside = self.parent_path() / "tx2022-hash";
    if (fs::exists(beside, ec)) return {beside.string()};
  }
  return {"tx2022-hash"};
}

std::vector<std::string> parseHashCommand(const std::string& text) {
  if (text.empty()) return {};
  if (text.front() != '[') return {text};
  auto j = nlohmann::json::parse(text, nullptr, false);
  std::vector<std::string> out;
  if (!j.is_array() || j.empty()) return {};
  for (const auto& a : j) {
    if (!a.is_string()) return {};
    out.push_back(a.get<std::string>());
  }
  return out;
}

Placement DISQUETE(const OfficialFolder& f, const std::string& cpf, const std::string& xml,
                   int lockSeconds) {
  Placement p;
  std::error_code ec;
  const std::string folder = f.folder + cpf + "/";
  const std::string name = cpf + kNoReceipt + ".xml";
  const std::vector<std::string> folderError = {
      "Problemas ao criar a pasta indicada abaixo. Confira se o ",
      "programa da Receita foi instalado nesse micro e na pasta indicada abaixo",
      " Não sendo igual, corrija esse endereço no menu Env. Receita        ", f.folder + cpf};
  if (cpf.size() != 11 || !digitsOnly(cpf) || f.folder.empty() || !fs::is_directory(f.folder, ec)) {
    p.error = folderError;
    return p;
  }
  fs::create_directories(privateFolder(f), ec);
  FolderLock lock(privateFolder(f) + cpf + ".lck", lockSeconds);
  if (!lock.held()) {
    p.error = {"Declaração do CPF " + cpf + " sendo transferida em outro terminal"};
    return p;
  }
  bool created = false;
  if (!fs::is_directory(folder, ec)) {
    created = fs::create_directory(folder, ec);
    if (!created) {
      p.error = folderError;
      return p;
    }
  }
  const std::string staging = privateFolder(f) + cpf + "-" + f.terminal + "/";
  bool sealed = sealInStaging(f, staging, name, xml) && moveIn(staging, folder, name);
  fs::remove_all(staging, ec);
  if (!sealed) {
    if (created) fs::remove(folder, ec);  // removes the folder only while it is still empty
    p.error = notPlaced(f);
    return p;
  }
  fs::remove(folder + cpf + kNoReceipt + ".BKP", ec);
  p.ok = true;
  p.path = folder + name;
  return p;
}

std::string declarationNamespace(const OfficialFolder& f) {
  auto rootNamespace = [](const std::string& path) {
    std::string text;
    pugi::xml_document d;
    if (!readFile(path, text) || !d.load_buffer(text.data(), text.size())) return std::string();
    return std::string(d.document_element().attribute("xmlns").value());
  };
  if (std::string ns = rootNamespace(f.folder + "iddeclaracoes.xml"); !ns.empty()) return ns;
  std::error_code ec;
  std::vector<fs::path> folders;
  for (const auto& e : fs::directory_iterator(f.folder, ec))
    if (e.is_directory(ec)) folders.push_back(e.path());
  std::sort(folders.begin(), folders.end());
  for (const fs::path& dir : folders) {
    const std::string doc = findDocument(dir, dir.filename().string());
    if (doc.empty()) continue;
    if (std::string ns = rootNamespace(doc); !ns.empty()) return ns;
  }
  return {};
}

IndexRecovery RECUP_INDICE(const OfficialFolder& f) {
  IndexRecovery r;
  std::error_code ec;
  std::vector<fs::path> folders;
  for (const auto& e : fs::directory_iterator(f.folder, ec))
    if (e.is_directory(ec)) folders.push_back(e.path());
  if (ec || folders.empty()) {
    r.error = {"Não existem arquivos para serem recuperados! A Pasta esta correta?"};
    return r;
  }
  std::sort(folders.begin(), folders.end());
  const std::string quarantine = privateFolder(f) + "quarentena/";
  auto setAside = [&](const fs::path& dir) {
    std::error_code e2;
    fs::create_directories(quarantine, e2);
    fs::path to = quarantine + dir.filename().string() + "-" + stamp();
    fs::rename(dir, to, e2);
    if (!e2) r.quarantined.push_back(to.string());
  };

  const std::string ns = declarationNamespace(f);
  pugi::xml_document list;
  pugi::xml_node decl = list.append_child(pugi::node_declaration);
  decl.append_attribute("version") = "1.0";
  decl.append_attribute("encoding") = "UTF-8";
  pugi::xml_node classe = list.append_child("classe");
  if (!ns.empty()) classe.append_attribute("xmlns") = ns.c_str();
  classe.append_attribute("classeJava") = "serpro.ppgd.irpf.ColecaoIdDeclaracao";
  classe.append_attribute("tipoItens") = "serpro.ppgd.irpf.IdentificadorDeclaracao";

  for (const fs::path& dir : folders) {
    const std::string cpf = dir.filename().string();
    if (cpf.size() != 11 || !std::isdigit(static_cast<unsigned char>(cpf[0]))) continue;
    ++r.folders;
    FolderLock lock(privateFolder(f) + cpf + ".lck", 10);
    const std::string doc = findDocument(dir, cpf);
    std::string text, conf;
    if (doc.empty() || !readFile(controlPathOf(doc), conf)) {
      ++r.withoutControl;
      setAside(dir);
      continue;
    }
    pugi::xml_document d;
    pugi::xml_node id;
    if (readFile(doc, text) && controlFileMatches(conf, text) &&
        d.load_buffer(text.data(), text.size()))
      id = d.document_element().child("copiaIdentificador");
    if (!id) {
      ++r.defective;
      setAside(dir);
      continue;
    }
    const std::string receipt = fs::path(doc).filename().string().substr(12, 10);
    ++(receipt == "0000000000" ? r.filling : r.transmitted);
    pugi::xml_node item = classe.append_child("item");
    for (pugi::xml_attribute a : id.attributes()) item.append_attribute(a.name()) = a.value();
  }

  std::ostringstream out;
  list.save(out, "", pugi::format_raw, pugi::encoding_utf8);
  const std::string staging = privateFolder(f) + "indice-" + f.terminal + "/";
  {
    FolderLock lock(privateFolder(f) + "iddeclaracoes.lck", 10);
    bool placed = lock.held() && sealInStaging(f, staging, "iddeclaracoes.xml", out.str()) &&
                  moveIn(staging, f.folder, "iddeclaracoes.xml");
    fs::remove_all(staging, ec);
    if (!placed) {
      r.error = {"Confira o programa de controle " +
                     (f.hashCommand.empty() ? std::string() : f.hashCommand[0]),
                 "Confira se a pasta de instalação do IRPF é: ", f.folder};
      return r;
    }
  }
  r.ok = true;
  r.summary.push_back("    Do total de " + std::to_string(r.folders) + " pastas foram:");
  auto line = [&](const std::string& a, int n, const std::string& b) {
    if (n > 0) r.summary.push_back(a + std::to_string(n) + b);
  };
  line("    Recuperadas ", r.recovered(), " declarações");
  line("Não recuperadas ", r.withoutControl + r.defective, " sendo:");
  line("   Pasta Vazia  ", r.withoutControl, " sem arquivo CONF");
  line("   Arquivo XML  ", r.defective, " com defeito");
  line("  Em preenchimento ", r.filling, " OK ");
  line("  Já Transmitidas  ", r.transmitted, " OK ");
  return r;
}

}  // namespace tx::exchange
