/*
 * Replays every stored fuzz input as an ordinary test. There is one test per entry of FuzzTargets,
 * named after the target. For each target the test reads every file in
 * TOLLVEX_FUZZ_DIR/corpus/<name> and TOLLVEX_FUZZ_DIR/regressions/<name>, passes the file's bytes
 * to the target's check, and expects no finding. A target with no file in either folder fails.
 */
#include "fuzz/fuzz_checks.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace tollvex::fuzz {
namespace {

class FuzzInputs : public ::testing::TestWithParam<FuzzTarget> {};

// Every seed, and every input that once made a fuzzer fail, passes its target's check again.
TEST_P(FuzzInputs, PassTheirTargetsCheck)
{
    const FuzzTarget target = GetParam();
    int inputs = 0;
    // A missing folder only yields an empty listing, so a target may have seeds in just one of the
    // two folders.
    for (const char* folder : {"corpus", "regressions"}) {
        const QDir dir(QStringLiteral("%1/%2/%3")
                           .arg(QString::fromUtf8(TOLLVEX_FUZZ_DIR), QString::fromUtf8(folder),
                                QString::fromUtf8(target.name)));
        // Files are read in name order, so failures are reported in the same order on every run.
        for (const QFileInfo& info : dir.entryInfoList(QDir::Files, QDir::Name)) {
            QFile file(info.filePath());
            ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << info.filePath().toStdString();
            const QByteArray bytes = file.readAll();
            const Finding finding =
                target.check(Bytes(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                                   static_cast<std::size_t>(bytes.size())));
            // A finding is an optional message; its text is printed together with the path of the
            // input that caused it.
            EXPECT_FALSE(finding) << info.filePath().toStdString() << ": " << finding.value_or(std::string());
            ++inputs;
        }
    }
    // Without this guard, a target whose folders were misnamed or empty would pass without
    // checking anything.
    EXPECT_GT(inputs, 0) << "no seed for " << target.name;
}

INSTANTIATE_TEST_SUITE_P(EveryTarget, FuzzInputs, ::testing::ValuesIn(FuzzTargets),
                         [](const ::testing::TestParamInfo<FuzzTarget>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
} // namespace tollvex::fuzz
