# hinded_qemu(VAR TRIPLET): the qemu-user program that runs programs for the
# machine of a GNU triplet. qemu-user names some machines its own way.
function(hinded_qemu var triplet)
  string(REGEX REPLACE "-.*" "" processor ${triplet})
  if(processor MATCHES "^i.86$")
    set(processor i386)
  elseif(processor STREQUAL "powerpc64le")
    set(processor ppc64le)
  endif()
  set(${var} qemu-${processor} PARENT_SCOPE)
endfunction()
