#pragma once
// Running polycone-cli from a test and comparing cdd representations as
// cones: two are equal when their linearity spaces are the same subspace and
// their other rows, projected orthogonally to that subspace and made
// primitive, are the same set.

#include "core/bigint.h"
#include "model/cdd_file.h"
#include "model/document_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace pc::cddcompare {

namespace fs = std::filesystem;

inline std::string ReadAll(const fs::path& p) {
    return ReadFileBytes(p.string());
}

inline void WriteAll(const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary) << bytes;
}

// Standard output of a shell command and its exit status.
inline std::string Run(const std::string& command, int& status) {
    std::string out;
    FILE* f = popen(command.c_str(), "r");
    if (!f) {
        status = -1;
        return out;
    }
    char buf[4096];
    std::size_t got;
    while ((got = fread(buf, 1, sizeof buf, f)) > 0)
        out.append(buf, got);
    const int raw = pclose(f);
    status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return out;
}

inline std::string Quoted(const fs::path& p) {
    return "'" + p.string() + "'";
}

// scdd_gmp (`program`, which reads a named file) on a cdd text, in the folder
// `work`; returns the other representation.
inline TCddMatrix Scdd(const std::string& program, const fs::path& work, const std::string& text,
                       bool isH, const std::string& stem) {
    const fs::path in = work / (stem + (isH ? ".ine" : ".ext"));
    const fs::path out = work / (stem + (isH ? ".ext" : ".ine"));
    fs::remove(out);
    WriteAll(in, text);
    int status = 0;
    Run("cd " + Quoted(work) + " && " + program + " " + Quoted(in) + " >/dev/null 2>&1", status);
    return ParseCddText(ReadAll(out), isH ? TCddRepresentation::V : TCddRepresentation::H);
}

inline BigInt Dot(const TIntRow& a, const TIntRow& b) {
    BigInt s;
    for (std::size_t k = 0; k < a.size(); ++k)
        mpz_addmul(s.mpz(), a[k].mpz(), b[k].mpz());
    return s;
}

inline bool IsZero(const TIntRow& v) {
    for (auto& x : v)
        if (!x.IsZero()) return false;
    return true;
}

// v minus its components along the mutually orthogonal us, up to a positive factor.
inline TIntRow Reject(TIntRow v, const std::vector<TIntRow>& us) {
    for (auto& u : us) {
        const BigInt uu = Dot(u, u), vu = Dot(v, u);
        if (vu.IsZero()) continue;
        for (std::size_t k = 0; k < v.size(); ++k)
            v[k] = uu * v[k] - vu * u[k];
        MakePrimitive(v);
    }
    return v;
}

struct TCanonical {
    std::vector<TIntRow> space; // orthogonal basis of the linearity space
    std::set<std::vector<std::string>> rows;
};

// The origin point of a cone's V-representation and the trivial inequality
// 1 >= 0 say nothing about the cone; cddlib writes them where we do not.
inline bool IsOriginRow(const TIntRow& r) {
    if (r[0].Sign() <= 0) return false;
    for (std::size_t k = 1; k < r.size(); ++k)
        if (!r[k].IsZero()) return false;
    return true;
}

inline TCanonical Canonical(const TCddMatrix& m) {
    TCanonical c;
    std::vector<bool> lin(m.rows.size(), false);
    for (int i : m.linearity)
        lin[i] = true;
    for (std::size_t i = 0; i < m.rows.size(); ++i) {
        if (!lin[i]) continue;
        TIntRow v = Reject(m.rows[i], c.space);
        MakePrimitive(v);
        if (!IsZero(v)) c.space.push_back(v);
    }
    for (std::size_t i = 0; i < m.rows.size(); ++i) {
        if (lin[i] || IsOriginRow(m.rows[i])) continue;
        TIntRow v = Reject(m.rows[i], c.space);
        MakePrimitive(v);
        if (IsZero(v)) continue;
        std::vector<std::string> t;
        for (auto& x : v)
            t.push_back(x.ToString());
        c.rows.insert(t);
    }
    return c;
}

inline bool SameSubspace(const std::vector<TIntRow>& a, const std::vector<TIntRow>& b) {
    if (a.size() != b.size()) return false;
    for (auto& v : a)
        if (!IsZero(Reject(v, b))) return false;
    return true;
}

inline std::string Show(const TCanonical& c) {
    std::string s = "linearity rank " + std::to_string(c.space.size()) + "; rows:";
    for (auto& r : c.rows) {
        s += " (";
        for (auto& x : r)
            s += x + " ";
        s.back() = ')';
    }
    return s;
}

inline void ExpectSame(const TCddMatrix& ours, const TCddMatrix& theirs, const std::string& what) {
    ASSERT_EQ(ours.columns, theirs.columns) << what;
    const TCanonical a = Canonical(ours), b = Canonical(theirs);
    EXPECT_TRUE(SameSubspace(a.space, b.space) && a.rows == b.rows)
        << what << "\n ours:   " << Show(a) << "\n cddlib: " << Show(b);
}

} // namespace pc::cddcompare
