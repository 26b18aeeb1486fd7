// Reads "kind number" lines and prints, per line, 1 when the independent validator accepts the
// number and 0 when it refuses it.
const v = require("validation-br");
const checks = { cpf: v.isCPF, cnpj: v.isCNPJ, caepf: v.isCAEPF, nit: v.isPIS, renavam: v.isRenavam };
const lines = require("fs").readFileSync(process.argv[2], "utf8").split("\n").filter((l) => l.length);
const out = lines.map((l) => {
  const [kind, number] = l.split(" ");
  return checks[kind](number) ? "1" : "0";
});
process.stdout.write(out.join("\n") + "\n");
