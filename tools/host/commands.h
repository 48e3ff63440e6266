#pragma once
// The sub-commands of nimbra-host. Each takes the arguments after the
// command word (argv[0] is the command word itself) and returns the process
// exit code: 0 done, 1 failed, 2 bad command line.

int RunInfoCommand(int argc, char** argv);
int RunRenderCommand(int argc, char** argv);
int RunChunkCommand(int argc, char** argv);
int RunEditorCommand(int argc, char** argv);
