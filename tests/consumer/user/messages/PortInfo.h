// A file of a user's own project, first on the consumer's include path: no installed header of
// VexloCommon may take it for its own messages/PortInfo.h.
#error "a user's messages/PortInfo.h was included in place of VexloCommon's"
