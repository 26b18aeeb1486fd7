// Every return table layout makes a .DBF that another reader sees with the same fields and values.
#include <gtest/gtest.h>

#include "store_test_util.h"
#include "tx/store/layouts.h"
#include "tx/store/table.h"

namespace tx {
namespace {

using testing::ScratchDir;
using testing::runPython;

// A value that fills field `f`: text of its whole width, the largest number it holds, a date.
Value fullValue(const FieldDef& f, int seed) {
  switch (f.type) {
    case FieldType::Character: {
      std::string s = "Ç";  // 2 bytes, 1 character
      for (int i = 1; i < f.width; ++i) s += char('a' + (i + seed) % 26);
      return s;
    }
    case FieldType::Numeric: {
      int intDigits = f.width - (f.decimals > 0 ? f.decimals + 1 : 0);
      std::string t(size_t(intDigits), '9');
      if (f.decimals > 0) t += "." + std::string(size_t(f.decimals), '7');
      return *Decimal::parse(t);
    }
    case FieldType::Date: return *Date::ymd(2021, 12, 31);
    case FieldType::Logical: return true;
    default: return std::string("memo");
  }
}

TEST(ReturnTableFiles, EveryLayoutRoundTripsThroughAnIndependentReader) {
  ScratchDir dir;
  std::string expected;
  for (int n = 1; n <= 21; ++n) {
    const Layout* l = layoutFor(n);
    ASSERT_NE(l, nullptr);
    const std::string path = dir / (l->name + "22.DBF");
    Status s = Table::create(path, *l);
    ASSERT_TRUE(s) << l->name << ": " << s.message;
    auto t = Table::open(path, OpenMode::Exclusive, &s);
    ASSERT_TRUE(t) << s.message;
    ASSERT_TRUE(t->tryAppend());
    for (size_t i = 0; i < l->fields.size(); ++i) {
      s = t->put(int(i), fullValue(l->fields[i], int(i)));
      ASSERT_TRUE(s) << l->name << "." << l->fields[i].name << ": " << s.message;
    }
    ASSERT_TRUE(t->unlock());
    // What the reader must print: the names, then each value as text.
    expected += l->name + " " + std::to_string(l->fields.size());
    for (size_t i = 0; i < l->fields.size(); ++i) {
      const FieldDef& f = l->fields[i];
      Value v = fullValue(f, int(i));
      std::string text;
      if (f.type == FieldType::Character) text = std::get<std::string>(v);
      else if (f.type == FieldType::Numeric) text = std::get<Decimal>(v).toString(f.decimals);
      else if (f.type == FieldType::Date) text = "2021-12-31";
      else text = "True";
      expected += "|" + f.name + "=" + text;
    }
    expected += "\n";
  }
  // Raw field bytes, so numbers are compared as stored rather than through binary floats.
  std::string script =
      "import dbfread, decimal\n"
      "for n in range(1, 22):\n"
      "    name = 'IMP%02d' % n\n"
      "    t = dbfread.DBF('" + dir.path() + "/' + name + '22.DBF', raw=True)\n"
      "    rec = list(t)[0]\n"
      "    out = [name + ' ' + str(len(t.field_names))]\n"
      "    for f in t.fields:\n"
      "        raw = rec[f.name]\n"
      "        if f.type == 'C':\n"
      "            v = raw.decode('cp850').rstrip(' ')\n"
      "        elif f.type == 'N':\n"
      "            v = str(decimal.Decimal(raw.decode('ascii').strip()))\n"
      "        elif f.type == 'D':\n"
      "            d = raw.decode('ascii')\n"
      "            v = d[0:4] + '-' + d[4:6] + '-' + d[6:8]\n"
      "        else:\n"
      "            v = 'True' if raw in (b'T', b't', b'Y', b'y') else 'False'\n"
      "        out.append('%s=%s' % (f.name, v))\n"
      "    print('|'.join(out))\n";
  int rc = 0;
  std::string out = runPython(script, &rc);
  ASSERT_EQ(rc, 0) << out;
  // Table by table, field by field, so a difference names its field.
  auto split = [](const std::string& s, char sep) {
    std::vector<std::string> v;
    size_t start = 0, end;
    while ((end = s.find(sep, start)) != std::string::npos) v.push_back(s.substr(start, end - start)), start = end + 1;
    v.push_back(s.substr(start));
    return v;
  };
  auto got = split(out, '\n'), want = split(expected, '\n');
  ASSERT_EQ(got.size(), want.size()) << out;
  for (size_t i = 0; i < want.size(); ++i) {
    auto g = split(got[i], '|'), w = split(want[i], '|');
    ASSERT_EQ(g.size(), w.size()) << w[0];
    for (size_t k = 0; k < w.size(); ++k) EXPECT_EQ(g[k], w[k]) << w[0];
  }
}

}  // namespace
}  // namespace tx
