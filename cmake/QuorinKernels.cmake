# quorin_cpu_kernels(<target> ID <identifier> FILE <kernel file>... [OPTIONS <compile option>...])
# Compiles kernel files of the portable subset as C++ into <target> for the CPU device, several
# files as one program text in the order given (later files call functions of earlier ones). The
# generated header "<identifier>CpuKernels.hpp" declares `<identifier>CpuKernels()`, the kernel set
# to hand to platform::gpu::KernelSource. Kernels are found by their "__kernel void name(" lines.

# The kernel unit's options: the subset's own checks (no double arithmetic, no narrowing, no
# extensions, no unused values) and the speed of the per-work-item loop. Kernels may leave a
# parameter unused (flags that only some passes read), which OpenCL C does not mind either.
set(QUORIN_KERNEL_CXX_OPTIONS -O3 -fvisibility=hidden -Wall -Wextra -Wpedantic -Wdouble-promotion -Wfloat-conversion -Werror
    -Wno-unused-parameter)
# clang keeps double-to-float narrowing of constants apart from -Wfloat-conversion.
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  list(APPEND QUORIN_KERNEL_CXX_OPTIONS -Wimplicit-float-conversion)
endif()

function(quorin_cpu_kernels target)
  cmake_parse_arguments(QK "" "ID" "FILE;OPTIONS" ${ARGN})
  set(entries "")
  set(QK_INCLUDES "")
  foreach(file IN LISTS QK_FILE)
    get_filename_component(file ${file} ABSOLUTE)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${file})
    string(APPEND QK_INCLUDES "#include \"${file}\"\n")
    file(STRINGS ${file} kernel_lines REGEX "^[ \t]*__kernel[ \t]+void[ \t]+[A-Za-z_][A-Za-z_0-9]*")
    foreach(line IN LISTS kernel_lines)
      string(REGEX REPLACE "^[ \t]*__kernel[ \t]+void[ \t]+([A-Za-z_][A-Za-z_0-9]*).*" "\\1" name "${line}")
      string(APPEND entries "\n    CLK_ENTRY(clk::${QK_ID}, ${name}),")
    endforeach()
    get_filename_component(QK_SET ${file} NAME)
  endforeach()
  set(QK_ENTRIES "${entries}\n")
  set(out ${CMAKE_CURRENT_BINARY_DIR}/cpu_kernels/${QK_ID})
  configure_file(${PROJECT_SOURCE_DIR}/cmake/CpuKernels.cpp.in ${out}/${QK_ID}CpuKernels.cpp @ONLY)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/CpuKernels.hpp.in ${out}/${QK_ID}CpuKernels.hpp @ONLY)
  target_sources(${target} PRIVATE ${out}/${QK_ID}CpuKernels.cpp)
  target_include_directories(${target} PUBLIC ${out})
  set_source_files_properties(${out}/${QK_ID}CpuKernels.cpp PROPERTIES COMPILE_OPTIONS "${QUORIN_KERNEL_CXX_OPTIONS};${QK_OPTIONS}")
  target_link_libraries(${target} PRIVATE platform_gpu)
endfunction()

# quorin_isa_variants(<target> SOURCE <file>)
# Compiles <file> once per instruction set with QP_VARIANT (baseline, v3, v4), QP_ISA (0, 3, 4) and
# QP_LANES defined: the baseline always, x86-64-v3 and x86-64-v4 on x86-64 (the target then gets
# QUORIN_CPU_VARIANTS_X86 and chooses at run time).
function(quorin_isa_variant target source name isa lanes)
  file(RELATIVE_PATH where ${PROJECT_SOURCE_DIR} ${source})
  string(MAKE_C_IDENTIFIER ${where} stem)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/cpu_kernels/variants/${stem}_${name}.cpp)
  file(CONFIGURE OUTPUT ${out} CONTENT "// Generated: ${source} for ${name}.
#define QP_VARIANT ${name}
#define QP_ISA ${isa}
#define QP_LANES ${lanes}
#include \"${source}\"
")
  target_sources(${target} PRIVATE ${out})
  # Block vectors wider than the baseline's registers only pass between this unit's own functions.
  set_source_files_properties(${out} PROPERTIES COMPILE_OPTIONS "${QUORIN_KERNEL_CXX_OPTIONS};-Wno-psabi;${ARGN}")
endfunction()
function(quorin_isa_variants target)
  cmake_parse_arguments(QV "" "SOURCE" "" ${ARGN})
  get_filename_component(QV_SOURCE ${QV_SOURCE} ABSOLUTE)
  quorin_isa_variant(${target} ${QV_SOURCE} baseline 0 8)
  if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64)$")
    quorin_isa_variant(${target} ${QV_SOURCE} v3 3 8 -march=x86-64-v3)
    quorin_isa_variant(${target} ${QV_SOURCE} v4 4 16 -march=x86-64-v4)
    target_compile_definitions(${target} PUBLIC QUORIN_CPU_VARIANTS_X86=1)
  endif()
endfunction()

# quorin_cpu_kernel_variants(<target> SOURCE <file>)
# The CPU device's block kernels: <file> as quorin_isa_variants builds it, with SLEEF, the vector
# maths of the variants (found with the other packages).
function(quorin_cpu_kernel_variants target)
  quorin_isa_variants(${target} ${ARGN})
  target_link_libraries(${target} PRIVATE ${QUORIN_SLEEF_LIBRARY})
endfunction()
