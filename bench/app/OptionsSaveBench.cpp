// An Options OK's 85 keys into a plorin.ini of 300 lines: each key its own synced replacement of
// the file, against one batch that replaces it once.
#include "PrivateProfile.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

// Key i goes to SECTION(i % 20), key(i % 14); the two cycles meet again only after 140, so all 85
// pairs are distinct keys.
constexpr int kKeys = 85;

class SettingsFile {
public:
    SettingsFile()
    {
        char folder[] = "/tmp/quel-options-bench-XXXXXX";
        m_folder = ::mkdtemp(folder);
        m_path = m_folder + "/plorin.ini";
        std::ofstream out(m_path, std::ios::binary);
        // 20 sections, each a header and 14 keys, make the 300 lines, all with CRLF endings.
        for (int s = 0; s < 20; ++s) {
            out << "[SECTION" << s << "]\r\n";
            for (int k = 0; k < 14; ++k)
                out << "key" << k << "=" << s * 100 + k << "\r\n";
        }
    }
    ~SettingsFile()
    {
        ::unlink(m_path.c_str());
        ::rmdir(m_folder.c_str());
    }
    const char* Path() const { return m_path.c_str(); }

private:
    std::string m_folder;
    std::string m_path;
};

void WriteKeys(const char* path, int round)
{
    for (int i = 0; i < kKeys; ++i) {
        const std::string section = "SECTION" + std::to_string(i % 20);
        const std::string key = "key" + std::to_string(i % 14);
        WritePrivateProfileStringA(section.c_str(), key.c_str(), std::to_string(round + i).c_str(), path);
        // Reading each key back right after writing it puts the same reads into both benchmarks,
        // so only the writing differs.
        benchmark::DoNotOptimize(GetPrivateProfileIntA(section.c_str(), key.c_str(), 0, path));
    }
}

void BM_OptionsOkKeyByKey(benchmark::State& state)
{
    SettingsFile file;
    int round = 0;
    // round grows every iteration, so each pass writes values that differ from those already in
    // the file.
    for (auto _ : state)
        WriteKeys(file.Path(), ++round);
}
BENCHMARK(BM_OptionsOkKeyByKey)->Unit(benchmark::kMillisecond);

void BM_OptionsOkOneBatch(benchmark::State& state)
{
    SettingsFile file;
    int round = 0;
    for (auto _ : state) {
        // The batch lives across the writes on the same path and is committed after the last one,
        // once per iteration.
        PrivateProfileBatch batch(file.Path());
        WriteKeys(file.Path(), ++round);
        benchmark::DoNotOptimize(batch.Commit());
    }
}
BENCHMARK(BM_OptionsOkOneBatch)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
