// A file of a user's own project, first on the consumer's include path: no installed header of
// VexloCommon may take it for its own service_model/Wire.h.
#error "a user's service_model/Wire.h was included in place of VexloCommon's"
