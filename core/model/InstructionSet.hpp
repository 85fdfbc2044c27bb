#pragma once
// The widest x86-64 level the processor runs, for the code built once per instruction set
// (quorin_isa_variants).

namespace instruction_set {

enum class Level { baseline, v3, v4 };

// baseline on processors of other architectures and in builds without the x86 variants.
Level widest();

} // namespace instruction_set
