#pragma once

class pluginHost;

// The editor's completion handlers as blocks of the block bridge plug-in (its module
// "ObjCBlocks"). A callback becomes a delegate of the application; "CreateBlock" wraps it into a
// block; the dialog's side keeps its own copy of the block, as a platform call taking a
// completion handler does, and the creator's reference is released at once. The dialog's end
// calls the block, which calls the delegate; the last release lets the delegate go.
namespace blockCompletions {

// Installs the blocks into completionHandler when the host holds the module with both methods
// as declared; otherwise logs (once per process) that the plug-in is missing and leaves the
// plain callbacks. True when installed.
bool install(const pluginHost& host);

} // namespace blockCompletions
