// Which vector instructions the scorers use: what the processor offers, capped for tests.
#pragma once

namespace tremova {

/// Ordered: each level includes the ones below it.
enum class VectorLevel { Portable = 0, Avx2 = 1, Avx512 = 2 };

/// The widest level this processor and operating system run (AVX2 with FMA; AVX-512 F and BW). Any thread.
VectorLevel DetectedVectorLevel();
/// The detected level, lowered to the cap. Any thread; scorers read it when they are made.
VectorLevel ActiveVectorLevel();
/// Caps the level for scorers made from now on, so tests can run the portable path on any machine.
/// The cap starts from the environment variable TREMOVA_ISA (portable, avx2 or avx512), else no cap.
void SetVectorLevelCap(VectorLevel cap);
/// The cap in force.
VectorLevel VectorLevelCap();

/// Instruction sets beyond a level's own that some kernels take.
enum class Extension { Vnni, Vbmi, Vbmi2, Vpopcntdq, Bmi2, Popcnt, Bf16 };
/// Whether this processor has the extension, checked once per process (false off x86). Any thread; the
/// cap does not lower it, so callers also ask for their level.
bool ProcessorHas(Extension extension);

/// True on AMD processors from family 0x1A on, whose vector pipes weigh lane shifts, dot products and their
/// latencies otherwise than the processors the kernels were first tuned on; the kernels that differ there
/// ask this. Checked once per process (false off x86); the environment variable TREMOVA_TUNING=swapped
/// turns the answer round, so tests can take the other kind's choices.
bool AmdFromFamily1A();

}  // namespace tremova
