#pragma once
// The program's own texts, in Czech like the rest of the program: the titles it shows and the messages it
// composes. The system's texts it passes on (the stream and in-out errors, the registry's error, the system's
// own description of an error) stay in the words the system gives them.

namespace Texts {

extern const char* const InstallError;
extern const char* const Initializing;

// With the staging folder's path for %s.
extern const char* const StagingFolderIsLink;
extern const char* const StagingFolderNotOwn;
// The detail of the install error when a copy that ended early stays; the copy's path for %s.
extern const char* const IncompleteCopyKept;
// The staging folder's path for %s.
extern const char* const CleanerNotRegistered;
// The system's description of what was wrong for %s.
extern const char* const NoTemporaryFolder;
// The setup program's file, then the system's description of why it did not start.
extern const char* const CannotStart;

} // namespace Texts
