/*
 * Turns exact point values into byte keys and back, frames keys for other processes, and runs the
 * step between the two phases of an orbit level. Workers fill outbox and inbox; the barrier's
 * completion, OnPhaseEnd, runs on one thread while all wait, alternating after expand and after
 * insert. After an expand it packs the keys for other processes, passes them through the exchange
 * and unpacks what arrives into inbox; after an insert it may call levelEnd. Its verdict lands in
 * halt, which EndPhase returns to each worker.
 */
#include "dirichlet/dirichlet_orbit.h"

#include "core/failure.h"

#include <cstring>
#include <exception>
#include <new>

namespace pc {

void AppendKey(std::string& key, const BigInt& x) {
    const auto z = x.mpz(); // the view lends an inline value while it lives
    const std::size_t limbs = mpz_size(z);
    // The sign of head is the sign of x and its size the limb count: zero gives head 0 and no
    // limbs, and -5 on 64-bit limbs gives head -1 and 8 bytes.
    const int32_t head = static_cast<int32_t>(mpz_sgn(z) < 0 ? -limbs : limbs);
    key.append(reinterpret_cast<const char*>(&head), sizeof head);
    key.append(reinterpret_cast<const char*>(mpz_limbs_read(z)), limbs * sizeof(mp_limb_t));
}

void ReadKey(const std::string& key, std::size_t& at, BigInt& x) {
    int32_t head = 0;
    if (at + sizeof head > key.size()) throw TPolyError("Damaged orbit point");
    std::memcpy(&head, key.data() + at, sizeof head);
    at += sizeof head;
    // Negating in 64 bits keeps the most negative 32-bit head representable.
    const std::size_t limbs = head < 0 ? -static_cast<int64_t>(head) : head;
    if (at + limbs * sizeof(mp_limb_t) > key.size()) throw TPolyError("Damaged orbit point");
    // Least significant limb first, native byte order, no nails: the layout mpz_limbs_read gave
    // AppendKey; zero limbs leave x at 0.
    mpz_import(x.mpz(), limbs, -1, sizeof(mp_limb_t), 0, 0, key.data() + at);
    if (head < 0) mpz_neg(x.mpz(), x.mpz());
    at += limbs * sizeof(mp_limb_t);
}

void PackKey(std::string& out, int32_t worker, const std::string& key) {
    const uint32_t length = static_cast<uint32_t>(key.size());
    // Both header fields are written in the machine's byte order, so they are read back the same
    // way.
    out.append(reinterpret_cast<const char*>(&worker), sizeof worker);
    out.append(reinterpret_cast<const char*>(&length), sizeof length);
    out.append(key);
}

void UnpackKeys(const std::string& in, std::vector<std::vector<std::string>>& inbox) {
    std::size_t at = 0;
    while (at < in.size()) {
        int32_t worker = 0;
        uint32_t length = 0;
        if (at + sizeof worker + sizeof length > in.size())
            throw TPolyError("Damaged orbit message");
        std::memcpy(&worker, in.data() + at, sizeof worker);
        std::memcpy(&length, in.data() + at + sizeof worker, sizeof length);
        at += sizeof worker + sizeof length;
        // Both checks come before the copy, so a short or misaddressed message throws instead of
        // reading past its end.
        if (worker < 0 || static_cast<std::size_t>(worker) >= inbox.size() ||
            at + length > in.size())
            throw TPolyError("Damaged orbit message");
        inbox[worker].emplace_back(in, at, length);
        at += length;
    }
}

// outbox[from] has one list per slot across all processes; the barrier runs OnPhaseEnd once per
// phase.
TOrbitRun::TOrbitRun(int workers0, int rank0, int ranks0, OrbitExchange exchange0,
                     const std::atomic<bool>* stop0, const std::atomic<bool>& terminate0)
    : workers(workers0), rank(rank0), ranks(ranks0), slots(workers0 * ranks0),
      outbox(workers0, std::vector<std::vector<std::string>>(slots)), inbox(workers0),
      exchange(std::move(exchange0)), stop(stop0), terminate(terminate0),
      barrier(workers0, PhaseEnd{this}) {}

int TOrbitRun::Shard(const std::string& key) const {
    // The high bits: the hash sets of the shards index their buckets by the
    // low ones.
    const std::size_t h = std::hash<std::string>{}(key);
    // The process is slot / workers: with 4 workers and 2 processes there are 8 slots, and slot 6
    // is worker 2 of process 1.
    return static_cast<int>((h >> 32) % static_cast<std::size_t>(slots));
}

bool TOrbitRun::EndPhase() {
    // The completion runs before any worker is released, so halt is already set when read here.
    barrier.arrive_and_wait();
    return !halt;
}

void TOrbitRun::OnPhaseEnd() noexcept {
    bool stopHere = failed.load() || terminate.load() || (stop && stop->load());
    if (exchange) {
        std::vector<std::string> out(ranks), in(ranks);
        // Keys for other processes leave after the expansion; the other end
        // of a phase only agrees on going on. Even a process that cannot pack
        // its keys takes part, or the others would wait for it for ever.
        try {
            if (expanding)
                for (int from = 0; from < workers; ++from)
                    for (int slot = 0; slot < slots; ++slot) {
                        const int to = slot / workers;
                        // Columns for this process stay in outbox for its own workers' insert
                        // phase.
                        if (to == rank) continue;
                        for (const std::string& key : outbox[from][slot])
                            PackKey(out[to], slot % workers, key);
                        outbox[from][slot].clear();
                    }
        } catch (...) {
            failure = "Not enough memory for the Dirichlet computation";
            failed = true;
            stopHere = true;
            // Empty messages still go out with stopHere true, so every process reaches the same
            // decision.
            out.assign(ranks, std::string());
        }
        try {
            // The exchange returns the verdict shared by all processes, which replaces the local
            // one.
            stopHere = exchange(out, in, stopHere);
            if (expanding && !stopHere)
                for (const std::string& message : in)
                    UnpackKeys(message, inbox);
        } catch (const std::bad_alloc&) {
            // Only the first failure is kept; an earlier packing failure is not overwritten.
            if (failure.empty()) failure = "Not enough memory for the Dirichlet computation";
            failed = true;
            stopHere = true;
        } catch (const std::exception& e) {
            if (failure.empty()) failure = e.what();
            failed = true;
            stopHere = true;
        } catch (...) {
            if (failure.empty()) failure = "The processes could not exchange the orbit";
            failed = true;
            stopHere = true;
        }
    }
    // An insert phase ends a level, so the ball is complete only here.
    if (!expanding && !stopHere && levelEnd) {
        try {
            stopHere = levelEnd();
        } catch (const std::bad_alloc&) {
            failure = "Not enough memory for the Dirichlet computation";
            failed = true;
            stopHere = true;
        } catch (const std::exception& e) {
            failure = e.what();
            failed = true;
            stopHere = true;
        }
    }
    halt = stopHere;
    // The next completion knows which phase it ends.
    expanding = !expanding;
}

} // namespace pc
