# Libraries that load on first use. A program linked the usual way has the dynamic loader open
# and relocate every library at exec, most of a short run's instructions (libcurl, the keyring
# and SDL with their dependencies are some hundred objects), though a headless run or one with
# the online settings empty never calls them. For each library named here the build writes a
# stub for every function it exports: the stub jumps through a slot that first points at a
# resolver (cmake/lazy_library.cpp), which opens the library by its soname, stores the real
# function in the slot and jumps there. Headers and link errors are as before: a function the
# library lacks does not link, and a data symbol (none is used) would not link either.
#
# x86-64 ELF only; elsewhere (and with VELLABY_LAZY_LIBRARIES=OFF) the libraries link as usual.

function(vellaby_library_file target out)
  get_target_property(loc ${target} IMPORTED_LOCATION)
  if(NOT loc)
    get_target_property(configs ${target} IMPORTED_CONFIGURATIONS)
    foreach(c IN LISTS configs)
      get_target_property(loc ${target} IMPORTED_LOCATION_${c})
      if(loc)
        break()
      endif()
    endforeach()
  endif()
  set(${out} "${loc}" PARENT_SCOPE)
endfunction()

# vellaby_lazy_library(<name> <library file> <target that gets the stubs>)
function(vellaby_lazy_library name file into)
  get_filename_component(real "${file}" REALPATH)
  execute_process(COMMAND ${CMAKE_OBJDUMP} -p "${real}" OUTPUT_VARIABLE dump RESULT_VARIABLE rc)
  string(REGEX MATCH "SONAME +([^\n ]+)" _ "${dump}")
  set(soname "${CMAKE_MATCH_1}")
  if(rc OR NOT soname)
    message(FATAL_ERROR "lazy library ${name}: no soname in ${real}")
  endif()
  execute_process(COMMAND ${CMAKE_NM} -D --defined-only "${real}" OUTPUT_VARIABLE syms RESULT_VARIABLE rc)
  if(rc)
    message(FATAL_ERROR "lazy library ${name}: ${CMAKE_NM} failed on ${real}")
  endif()
  string(REGEX MATCHALL "[0-9a-f]+ [TiW] [A-Za-z_][A-Za-z0-9_]*" lines "${syms}")
  set(names)
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[0-9a-f]+ [TiW] " "" n "${line}")
    list(APPEND names "${n}")
  endforeach()
  list(REMOVE_DUPLICATES names)
  # The runtime's own entry points are never a library's API.
  list(FILTER names EXCLUDE REGEX "^(_init|_fini|_edata|_end|__bss_start)$")
  set(p "vellaby_lazy_${name}")
  set(text "# Written by cmake/lazy_libraries.cmake from ${real}\n\t.text\n")
  set(slots "\t.data\n\t.p2align 3\n${p}_slots:\n")
  set(strs "\t.section .rodata\n.L${p}_soname:\n\t.asciz \"${soname}\"\n")
  set(table "\t.section .data.rel.ro\n\t.p2align 3\n.L${p}_names:\n")
  set(i 0)
  foreach(n IN LISTS names)
    math(EXPR off "${i} * 8")
    string(APPEND text "\t.p2align 4\n\t.globl ${n}\n\t.hidden ${n}\n\t.type ${n},@function\n${n}:\n\tjmp *${p}_slots+${off}(%rip)\n.L${p}_r${i}:\n\tmovl $${i}, %r11d\n\tjmp ${p}_common\n")
    string(APPEND slots "\t.quad .L${p}_r${i}\n")
    string(APPEND strs ".L${p}_n${i}:\n\t.asciz \"${n}\"\n")
    string(APPEND table "\t.quad .L${p}_n${i}\n")
    math(EXPR i "${i} + 1")
  endforeach()
  # The common thunk keeps every argument register (and %al of a variadic call) for the real
  # function, and the stack aligned for the call into the resolver.
  string(APPEND text "\t.p2align 4\n${p}_common:\n\tpush %rbp\n\tmov %rsp, %rbp\n"
    "\tpush %rdi\n\tpush %rsi\n\tpush %rdx\n\tpush %rcx\n\tpush %r8\n\tpush %r9\n\tpush %rax\n\tpush %r10\n"
    "\tsub $128, %rsp\n")
  foreach(x RANGE 7)
    math(EXPR off "${x} * 16")
    string(APPEND text "\tmovdqu %xmm${x}, ${off}(%rsp)\n")
  endforeach()
  string(APPEND text "\tlea ${p}_table(%rip), %rdi\n\tmov %r11d, %esi\n\tcall vellaby_lazy_resolve\n\tmov %rax, %r11\n")
  foreach(x RANGE 7)
    math(EXPR off "${x} * 16")
    string(APPEND text "\tmovdqu ${off}(%rsp), %xmm${x}\n")
  endforeach()
  string(APPEND text "\tadd $128, %rsp\n\tpop %r10\n\tpop %rax\n\tpop %r9\n\tpop %r8\n\tpop %rcx\n\tpop %rdx\n\tpop %rsi\n\tpop %rdi\n\tpop %rbp\n\tjmp *%r11\n")
  list(LENGTH names count)
  string(APPEND table "\t.data\n\t.p2align 3\n\t.globl ${p}_table\n\t.hidden ${p}_table\n${p}_table:\n"
    "\t.quad .L${p}_soname\n\t.quad .L${p}_names\n\t.quad ${p}_slots\n\t.quad ${count}\n\t.quad 0\n")
  # The package that holds it, for the Debian package's Depends: dpkg-shlibdeps sees only what
  # the binary links at exec.
  find_program(VELLABY_DPKG_QUERY dpkg-query)
  if(VELLABY_DPKG_QUERY)
    execute_process(COMMAND ${VELLABY_DPKG_QUERY} -S "${real}" OUTPUT_VARIABLE owner RESULT_VARIABLE rc ERROR_QUIET)
    if(rc EQUAL 0 AND owner MATCHES "^([^:,]+)")
      set_property(GLOBAL APPEND PROPERTY VELLABY_LAZY_PACKAGES "${CMAKE_MATCH_1}")
    endif()
  endif()
  set(out "${CMAKE_BINARY_DIR}/lazy/${name}.S")
  file(CONFIGURE OUTPUT "${out}" CONTENT "${text}${slots}${strs}${table}\t.section .note.GNU-stack,\"\",@progbits\n" @ONLY)
  target_sources(${into} PRIVATE "${out}")
endfunction()
