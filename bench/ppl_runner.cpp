// The Parma Polyhedra Library on a cdd file, as a peer in the benchmarks.
//
//   ppl_runner FILE.ine|FILE.ext
//
// Reads the file the way polycone-cli does: with first column 0 in every row
// the cone of the other columns, otherwise the homogenisation (plus x0 >= 0
// for an H-representation); linearity rows are equations or lines. Computes
// the minimized other representation and prints its size:
//   "facets F equations E rays R lines L".

#include <ppl.hh>

#include <gmpxx.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace PPL = Parma_Polyhedra_Library;

namespace {

struct CddFile {
    bool isH = true;
    std::vector<std::vector<mpz_class>> rows;
    std::set<size_t> linearity; // 0-based
};

[[noreturn]] void Fail(const std::string& msg) {
    std::cerr << "ppl_runner: " << msg << "\n";
    std::exit(1);
}

CddFile Read(const std::string& path) {
    std::ifstream in(path);
    if (!in) Fail("cannot open " + path);
    CddFile f;
    std::string line;
    bool kind = false;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '*') continue;
        if (line.find("H-representation") != std::string::npos)
            f.isH = true, kind = true;
        else if (line.find("V-representation") != std::string::npos)
            f.isH = false, kind = true;
        else if (line.rfind("linearity", 0) == 0) {
            std::istringstream ls(line.substr(9));
            size_t k, i;
            ls >> k;
            while (ls >> i)
                f.linearity.insert(i - 1);
        } else if (line.rfind("begin", 0) == 0)
            break;
    }
    if (!kind) f.isH = path.size() < 4 || path.substr(path.size() - 4) != ".ext";
    size_t m;
    int cols;
    std::string type;
    if (!(in >> m >> cols >> type)) Fail("no size line in " + path);
    for (size_t i = 0; i < m; ++i) {
        std::vector<mpq_class> q(cols);
        for (auto& x : q) {
            std::string tok;
            if (!(in >> tok)) Fail("truncated " + path);
            x.set_str(tok, 10);
            x.canonicalize();
        }
        mpz_class l = 1;
        for (auto& x : q)
            l = lcm(l, x.get_den());
        std::vector<mpz_class> r;
        for (auto& x : q)
            r.push_back(x.get_num() * (l / x.get_den()));
        f.rows.push_back(r);
    }
    return f;
}

PPL::Linear_Expression Expr(const std::vector<mpz_class>& r, size_t from) {
    PPL::Linear_Expression e;
    for (size_t i = from; i < r.size(); ++i)
        if (r[i] != 0) e += PPL::Coefficient(r[i].get_mpz_t()) * PPL::Variable(i - from);
    return e;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) Fail("usage: ppl_runner FILE");
    const CddFile f = Read(argv[1]);
    if (f.rows.empty()) Fail("no rows");
    bool cone = true;
    for (const auto& r : f.rows)
        cone = cone && r[0] == 0;
    const size_t from = cone ? 1 : 0;

    int facets = 0, equations = 0, rays = 0, lines = 0;
    if (f.isH) {
        PPL::Constraint_System cs;
        for (size_t i = 0; i < f.rows.size(); ++i) {
            const PPL::Linear_Expression e = Expr(f.rows[i], from);
            if (f.linearity.count(i))
                cs.insert(e == 0);
            else
                cs.insert(e >= 0);
        }
        if (!cone) cs.insert(PPL::Variable(0) >= 0);
        PPL::C_Polyhedron ph(cs);
        for (const auto& g : ph.minimized_generators()) {
            if (g.is_ray())
                ++rays;
            else if (g.is_line())
                ++lines;
        }
    } else {
        PPL::Generator_System gs;
        gs.insert(PPL::point(PPL::Linear_Expression::zero()));
        for (size_t i = 0; i < f.rows.size(); ++i) {
            bool zero = true;
            for (size_t k = from; k < f.rows[i].size(); ++k)
                zero = zero && f.rows[i][k] == 0;
            if (zero) continue; // PPL refuses a zero ray; it adds nothing to a cone
            const PPL::Linear_Expression e = Expr(f.rows[i], from);
            if (f.linearity.count(i))
                gs.insert(PPL::line(e));
            else
                gs.insert(PPL::ray(e));
        }
        PPL::C_Polyhedron ph(gs);
        for (const auto& c : ph.minimized_constraints()) {
            if (c.is_equality())
                ++equations;
            else if (!c.is_tautological())
                ++facets;
        }
    }
    std::printf("facets %d equations %d rays %d lines %d\n", facets, equations, rays, lines);
    return 0;
}
