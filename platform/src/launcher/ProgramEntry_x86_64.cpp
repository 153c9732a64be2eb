// The add-on as a program, on x86-64. The add-on is a shared object, so that hosts can
// dlopen it; this file, linked into it, makes the same file a program too:
// - a .interp section naming the system's dynamic loader, which the linker turns into the
//   PT_INTERP program header: the kernel then starts the loader for the file as for any
//   program;
// - the entry point whirlpane_program_start (the add-on is linked with -e naming it). The
//   loader jumps there with the initial stack (argc, argv, the environment, the auxiliary
//   vector) and its own finaliser in %rdx. The entry hands both to the C library's
//   __libc_start_main as a program's _start does, so that the C library sets itself up,
//   runs the file's constructors (glibc 2.34 and later find them through the dynamic
//   section when no init function is passed), calls whirlpane_program_main and exits with
//   its result, destructors and all.
// Both symbols are hidden: the add-on's exports stay its entry points.

#include <platform/Launch.h>

#ifndef WHIRLPANE_INTERPRETER
#error "WHIRLPANE_INTERPRETER must name the system's dynamic loader"
#endif

__attribute__((section(".interp"), used)) static const char kInterpreter[]
    = WHIRLPANE_INTERPRETER;

// The launcher's main, in host/Whirlpane.cpp.
int LauncherMain(int argc, char** argv) asm("main");

extern "C" __attribute__((used, visibility("hidden"))) int whirlpane_program_main(
    int argc, char** argv, char**)
{
    return platform::RunMain(LauncherMain, argc, argv);
}

asm(R"(
    .text
    .globl whirlpane_program_start
    .hidden whirlpane_program_start
    .type whirlpane_program_start, @function
whirlpane_program_start:
    .cfi_startproc
    .cfi_undefined rip
    xorl %ebp, %ebp              # the outermost frame
    movq %rdx, %r9               # rtld_fini: the loader's finaliser
    popq %rsi                    # argc
    movq %rsp, %rdx              # argv
    andq $-16, %rsp
    pushq %rax                   # keeps the stack aligned for the push below
    pushq %rsp                   # stack_end, the seventh argument
    xorl %r8d, %r8d              # fini: none
    xorl %ecx, %ecx              # init: none
    leaq whirlpane_program_main(%rip), %rdi
    call *__libc_start_main@GOTPCREL(%rip)
    hlt                          # not reached: __libc_start_main exits
    .cfi_endproc
    .size whirlpane_program_start, .-whirlpane_program_start
)");
