/* The invoke function of every block the plug-in makes (x86-64, System V ABI).
 *
 * The caller passes the block in %rdi and the callback's own arguments after it. The block's
 * delegate takes the block's place and the trampoline jumps to the block's invoker, so every
 * other argument (registers, %al of a variadic call, the stack) reaches the invoker untouched
 * and its result comes back to the caller unchanged. The invoker's address goes through %r11,
 * which carries no argument. Blocks returning a structure in memory are not supported (their
 * first argument is the result's address, not the block).
 *
 * Offsets: blockRecord in blockRecord.h (delegate at 32, invoker at 40). */

#if !defined(__x86_64__) || defined(__ILP32__)
#error "blockbridge: the trampoline is written for x86-64 with 64-bit pointers (System V ABI) only"
#endif

        .text
        .p2align 4
        .globl  blockbridgeTrampoline
        .hidden blockbridgeTrampoline
        .type   blockbridgeTrampoline, @function
blockbridgeTrampoline:
        .cfi_startproc
        endbr64
        movq    40(%rdi), %r11
        movq    32(%rdi), %rdi
        jmpq    *%r11
        .cfi_endproc
        .size   blockbridgeTrampoline, .-blockbridgeTrampoline

        .section .note.GNU-stack,"",@progbits
