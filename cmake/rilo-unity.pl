#!/usr/bin/perl
# Unity batches: several .cpp files compiled as one translation unit.
#
#   rilo-unity.pl plan <manifest>       prints how many batch files each group needs
#   rilo-unity.pl generate <manifest>   writes the batch files (only those whose text changed)
#   rilo-unity.pl dump <manifest>       prints what the scan found in each file (to see why two
#                                       files do not share a batch)
#
# Files go together only when that cannot change what they mean. Every file is scanned for the
# names it keeps to itself (anonymous namespaces, file-scope statics, types defined in the .cpp,
# for tests everything at file scope) and for every name it uses without qualification. Two files
# whose own names meet the other's text never share a batch. Constants named kSomething (the
# usual kModule) are the exception: a macro renames each file's copy, so they never collide,
# as long as no project header uses that name. Macros a .cpp defines are undefined after it,
# and a file with a file-scope "using namespace" comes last in its batch, one per batch.
#
# Tests are wrapped instead: each test of a batch is compiled inside a namespace of its own, with
# every header it includes included before at file scope, so the names of one test never meet
# another's and most tests of a folder share one batch (and one executable). That namespace lies
# in an anonymous one: a test's classes keep to their translation unit like the helpers of its
# own anonymous namespace they hold (which GCC would otherwise warn about, -Wsubobject-linkage).
# A test whose text could mean something else inside a namespace (see scanIncludes and
# topLevelWrapCheck; the dump command shows why) falls back to the rules above.
#
# A file opts out with a line "// unity-build: exclude" (and why): it then gets a batch of its
# own. A file the scanner cannot follow (unbalanced braces) is kept alone the same way.
#
# Manifest lines (tab separated):
#   root <dir>              source root; files are given relative to it
#   out <dir>               folder of the batch files
#   mode lib|test
#   size <n>                files per batch
#   headers <dir>           folder whose *.h files (recursively) are checked for renamed names
#   stamp <file>            touched when the batches no longer fit, so the build reconfigures
#   slot <file> <group>     one batch file (generate); "*" groups are spares of any group
#   file <group> <path>     lib mode: one source file
#   test <group> <name> <path>   test mode: one test (its main is renamed and registered)
#   define <name> <NAME[=VALUE]> test mode: a definition for that test only
use strict;
use warnings;

my ($command, $manifestPath) = @ARGV;
die "usage: rilo-unity.pl plan|generate <manifest>\n" unless $command && $manifestPath;

my (%cfg, @slots, @units, %defines, @headerDirs);
open(my $mf, '<', $manifestPath) or die "rilo-unity: cannot read $manifestPath: $!\n";
while (my $line = <$mf>) {
    chomp $line;
    next if $line =~ /^\s*(#|$)/;
    my @f = split /\t/, $line, -1;
    my $key = shift @f;
    if ($key eq 'slot') {
        push @slots, { file => $f[0], group => $f[1], units => [] };
    } elsif ($key eq 'file') {
        push @units, { group => $f[0], path => $f[1], name => $f[1] };
    } elsif ($key eq 'test') {
        push @units, { group => $f[0], name => $f[1], path => $f[2], test => 1 };
    } elsif ($key eq 'define') {
        push @{ $defines{$f[0]} }, $f[1] if defined $f[1] && $f[1] ne '';
    } elsif ($key eq 'headers') {
        push @headerDirs, $f[0];
    } else {
        $cfg{$key} = $f[0];
    }
}
close $mf;
my $root = $cfg{root} or die "rilo-unity: no root in $manifestPath\n";
my $testMode = ($cfg{mode} // 'lib') eq 'test';
my $size = $cfg{size} || 8;

# Names used by any project header: a file's own kSomething is renamed only when no header
# has that name (a header read inside the renamed file would otherwise be renamed too).
my %headerWords;
my %headerMacroWords;     # test mode: names that could be macros a header tests
my %headerMacroBodies;    # test mode: what the headers' macros expand to
sub scanHeaders {
    my ($dir) = @_;
    opendir(my $dh, $dir) or return;
    for my $entry (sort readdir $dh) {
        next if $entry =~ /^\./;
        my $p = "$dir/$entry";
        if (-d $p) {
            next if -e "$p/CMakeCache.txt";
            scanHeaders($p);
        } elsif ($entry =~ /\.(h|hpp|inc)$/) {
            open(my $fh, '<', $p) or next;
            local $/;
            my $t = <$fh>;
            close $fh;
            $headerWords{$1} = 1 while $t =~ /\b(k[A-Z]\w*)/g;
            if ($testMode) {
                $headerMacroWords{$1} = 1 while $t =~ /\b([A-Z_][A-Z0-9_]+)\b/g;
                (my $joined = $t) =~ s/\\\n/ /g;
                $headerMacroBodies{$1} = $2 while $joined =~ /^[ \t]*#[ \t]*define[ \t]+(\w+)(.*)$/mg;
            }
        }
    }
    closedir $dh;
}
# The plan of libraries takes every kSomething as renamed; the batch writer checks the headers.
# Tests are planned with the headers read, as the batch writer places them.
if ($command ne "plan" || $testMode) { scanHeaders($_) for @headerDirs; }

# Macros that put the name of the function they stand in into their text (log lines): inside a
# namespace that name would change.
my %functionNameMacros = map { $_ => 1 } qw(__PRETTY_FUNCTION__ __FUNCTION__ __func__ Q_FUNC_INFO);
for (my $grew = 1; $grew;) {
    $grew = 0;
    for my $m (keys %headerMacroBodies) {
        next if $functionNameMacros{$m};
        my $body = $headerMacroBodies{$m};
        while ($body =~ /\b(\w+)\b/g) {
            if ($functionNameMacros{$1}) { $functionNameMacros{$m} = 1; $grew = 1; last; }
        }
    }
}


# --- scanning -------------------------------------------------------------------------------

sub stripCode {
    my ($text) = @_;
    my $out = '';
    my $len = length $text;
    my $i = 0;
    while ($i < $len) {
        my $c = substr($text, $i, 1);
        my $two = substr($text, $i, 2);
        if ($two eq '//') {
            my $e = index($text, "\n", $i);
            $e = $len if $e < 0;
            $i = $e;
        } elsif ($two eq '/*') {
            my $e = index($text, '*/', $i + 2);
            $e = $len - 2 if $e < 0;
            my $skipped = substr($text, $i, $e + 2 - $i);
            $out .= "\n" x ($skipped =~ tr/\n//);
            $out .= ' ';
            $i = $e + 2;
        } elsif ($c eq 'R' && substr($text, $i, 2) eq 'R"' && ($i == 0 || substr($text, $i - 1, 1) !~ /\w/)
                 && substr($text, $i) =~ /^R"([^(\s]{0,16})\(/) {
            my $delim = ")$1\"";
            my $e = index($text, $delim, $i);
            $e = $len - length($delim) if $e < 0;
            my $skipped = substr($text, $i, $e + length($delim) - $i);
            $out .= '""' . ("\n" x ($skipped =~ tr/\n//));
            $i = $e + length $delim;
        } elsif ($c eq '"' || ($c eq "'" && !($i > 0 && substr($text, $i - 1, 1) =~ /[0-9a-fA-F]/
                                            && substr($text, $i + 1, 1) =~ /[0-9a-fA-F]/))) {
            my $j = $i + 1;
            while ($j < $len) {
                my $d = substr($text, $j, 1);
                if ($d eq '\\') { $j += 2; next; }
                last if $d eq $c || $d eq "\n";
                $j++;
            }
            $out .= $c . $c;
            $i = $j + 1;
        } else {
            $out .= $c;
            $i++;
        }
    }
    return $out;
}

my %keywords = map { $_ => 1 } qw(
    alignas alignof and asm auto bool break case catch char char16_t char32_t class const
    constexpr const_cast continue decltype default delete do double dynamic_cast else enum
    explicit export extern false final float for friend goto if inline int long mutable namespace
    new noexcept not nullptr operator or override private protected public register
    reinterpret_cast return short signed sizeof static static_assert static_cast struct switch
    template this thread_local throw true try typedef typeid typename union unsigned using virtual
    void volatile wchar_t while signals slots Q_SIGNALS Q_SLOTS emit Q_EMIT Q_OBJECT Q_GADGET);

# The name a top-level declaration defines, or () when it defines none that could collide.
sub declaredNames {
    my ($head, $body, $scope) = @_;
    my @names;
    $head =~ s/^\s+|\s+$//g;
    return () if $head eq '';
    1 while $head =~ s/^template\s*<(?:[^<>]|<(?:[^<>]|<[^<>]*>)*>)*>\s*//;
    return () if $head =~ /^(extern|friend|using\s+(?!\w+\s*=))\b/ && $head !~ /^using\s+\w+\s*=/;
    if ($head =~ /^typedef\b/) {
        my $h = $head;
        $h =~ s/\[[^\]]*\]\s*$//;
        push @names, $1 if $h =~ /\(\s*\*\s*(\w+)\s*\)/ || $h =~ /(\w+)\s*$/;
        return @names;
    }
    if ($head =~ /^using\s+(\w+)\s*=/) {
        return ($1);
    }
    if ($head =~ /^(?:(?:static|inline|constexpr)\s+)*(class|struct|union|enum(?:\s+class|\s+struct)?)\b\s*(\w+)?(\s*::)?/) {
        my ($kind, $name, $nested) = ($1, $2, $3);
        return () unless defined $body;          # a declaration only
        return () if $nested;                    # a nested class of a class declared elsewhere
        $name = undef if defined $name && $name =~ /^(final|alignas)$/;
        push @names, $name if defined $name && !$keywords{$name};
        if ($kind eq 'enum' && defined $body) {
            for my $e (split /,/, $body) {
                push @names, $1 if $e =~ /^\s*(\w+)/;
            }
        }
        return @names;
    }
    # A top-level macro invocation: a few well-known ones define a name, others count as a key.
    if ($head =~ /^([A-Z][A-Z0-9_]*)\s*\((.*)\)\s*;?$/s) {
        my ($macro, $args) = ($1, $2);
        my @a = map { my $x = $_; $x =~ s/^\s+|\s+$//g; $x } split /,/, $args;
        return ($a[1]) if $macro =~ /^Q_GLOBAL_STATIC/ && @a > 1;
        return ($a[0]) if $macro =~ /LOGGING_CATEGORY$/ && @a;
        (my $key = "$macro($args)") =~ s/\s+//g;
        return ($key);
    }
    # Functions and variables: the identifier before the first top-level "(", "=", "[", or the end.
    my $depth = 0;
    my $cut = length $head;
    for (my $i = 0; $i < length $head; $i++) {
        my $c = substr($head, $i, 1);
        if ($c eq '<') { $depth++ if substr($head, 0, $i) =~ /(\w|>)\s*$/; next; }
        if ($c eq '>') { $depth-- if $depth > 0; next; }
        next if $depth;
        if ($c eq '(' || $c eq '=' || $c eq '[') { $cut = $i; last; }
    }
    my $before = substr($head, 0, $cut);
    $before =~ s/\s+$//;
    $before =~ s/<(?:[^<>]|<(?:[^<>]|<[^<>]*>)*>)*>\s*$//;   # name<T>(...)
    return () if $before =~ /operator\s*\S*$/;
    if ($before =~ /(::\s*)?(~?\w+)\s*$/) {
        my ($qualified, $name) = ($1, $2);
        return () if $qualified || $name =~ /^~/ || $keywords{$name};
        return () if $before eq $name && $cut == length $head;   # a lone word: a stray macro
        push @names, $name;
    }
    return @names;
}

# Tests: each test of a batch is compiled inside a namespace of its own (see the batch writer),
# so that the names it declares at file scope cannot meet another test's. That needs every
# header it includes to be included before, at file scope: its #include lines are gathered here
# (a quoted one relative to the test's folder made relative to the root). A test whose text
# could mean something else inside a namespace is compiled at file scope as before; the first
# reason found is kept in wrapBlock.
sub scanIncludes {
    my ($r, $path, $raw, $code) = @_;
    my @rawLines = split /\n/, $raw, -1;
    my @lines = split /\n/, $code, -1;
    if (@rawLines != @lines) { $r->{wrapBlock} //= 'lines not followed'; return; }
    (my $dir = $path) =~ s{/[^/]*$}{};
    (my $relDir = $dir) =~ s{^\Q$root\E/?}{};
    my ($depth, $conditions, $defines, $continued) = (0, 0, 0, 0);
    for my $k (0 .. $#lines) {
        my $line = $lines[$k];
        if ($continued) { $continued = $line =~ /\\\s*$/; next; }
        if ($line =~ /^\s*#\s*(\w+)/) {
            my $d = $1;
            $continued = $line =~ /\\\s*$/;
            if ($d =~ /^if/) { $conditions++; }
            elsif ($d eq 'endif') { $conditions-- if $conditions; }
            elsif ($d eq 'define' || $d eq 'undef') { $defines = 1; }
            elsif ($d eq 'include') {
                my ($open, $target) = $rawLines[$k] =~ /^\s*#\s*include\s*([<"])([^>"]+)[>"]/
                    or do { $r->{wrapBlock} //= 'an include it cannot follow'; next; };
                next if $open eq '"' && $target =~ /\.moc$/;    # the test's own moc output, in place
                if ($conditions || $depth || $defines || $target =~ /\.(c|cc|cpp|cxx|inc)$/) {
                    $r->{wrapBlock} //= "an include of $target that depends on where it stands";
                    next;
                }
                if ($open eq '"' && -f "$dir/$target") {
                    $target = $relDir eq '' ? $target : "$relDir/$target";
                }
                push @{ $r->{includes} }, $open eq '<' ? "<$target>" : "\"$target\"";
            }
            next;
        }
        $depth += ($line =~ tr/{//) - ($line =~ tr/}//);
    }
}

my %wrapSafeMacros = map { $_ => 1 } qw(QTEST_MAIN QTEST_GUILESS_MAIN QTEST_APPLESS_MAIN
    Q_LOGGING_CATEGORY Q_GLOBAL_STATIC Q_GLOBAL_STATIC_WITH_ARGS);

# A top-level declaration of a test that could mean something else inside a namespace:
# specializations and overloads meant for templates of headers (found by argument-dependent
# lookup), declarations of things defined elsewhere, and macros that declare things in Qt's
# namespace.
sub topLevelWrapCheck {
    my ($head, $body, $block, $forwardTypes, $forwardFunctions, $bodies) = @_;
    (my $h = $head) =~ s/^\s+|\s+$//g;
    return if $h eq '';
    if ($h =~ /^template\s*<\s*>/) { $block->('an explicit specialization'); return; }
    if ($h =~ /^extern\b/) { $block->('an extern declaration'); return; }
    if ($h =~ /\boperator\b/ && $h !~ /::\s*operator\b/) { $block->('an operator at file scope'); return; }
    if ($h =~ /^([A-Z][A-Z0-9_]*)\s*\(/ && !$wrapSafeMacros{$1}) { $block->("the macro $1"); return; }
    (my $plain = $h) =~ s/^(?:template\s*<(?:[^<>]|<[^<>]*>)*>\s*)?(?:(?:static|inline|constexpr)\s+)*//;
    if (!defined $body && $plain =~ /^(?:class|struct|union|enum(?:\s+class|\s+struct)?)\s+(\w+)\s*$/) {
        $forwardTypes->{$1} = 1;
        return;
    }
    my @names = declaredNames($head, $body);
    for my $n (@names) {
        if ($n =~ /^(qHash|toString|swap|begin|end|qt_\w+)$/) { $block->("a function $n at file scope"); return; }
    }
    if (defined $body) {
        $bodies->{$_} = 1 for @names;
    } elsif ($plain !~ /=/ && $plain =~ /^[\w:<>,\s*&]+?\b(\w+)\s*\(((?:[^()]|\([^()]*\))*)\)\s*(?:const|noexcept|\s)*$/s
             && $plain !~ /^(?:typedef|using)\b/) {
        my ($name, $inside) = ($1, $2);
        # A variable initialized in parentheses has a literal or a call in them, a parameter
        # list has neither.
        $forwardFunctions->{$name} = 1 unless $inside =~ /\(|""|''|(?<![\w.])\d|\b(?:true|false|nullptr)\b/;
    }
}

sub scanFile {
    my ($path) = @_;
    my %r = (locals => {}, globals => {}, renamed => {}, uses => {}, macros => [],
             usingNamespace => 0, optOut => 0, unparsed => 0, includes => [], wrapBlock => undef);
    open(my $fh, '<', $path) or die "rilo-unity: cannot read $path: $!\n";
    local $/;
    my $raw = <$fh>;
    close $fh;
    $r{optOut} = 1 if $raw =~ m{^\s*//\s*unity-build:\s*exclude}m;
    my $code = stripCode($raw);
    if ($testMode) {
        scanIncludes(\%r, $path, $raw, $code);
        # Q_INIT_RESOURCE declares the resource's function where it stands (see the batch writer).
        my %seen;
        $r{resources} = [grep { !$seen{$_}++ } $code =~ /\bQ_(?:INIT|CLEANUP)_RESOURCE\s*\(\s*(\w+)\s*\)/g];
    }
    my (%forwardTypes, %forwardFunctions, %bodies);
    my $block = sub { $r{wrapBlock} //= $_[0]; };

    # Preprocessor lines: remember the macros the file defines, then drop the lines.
    $code =~ s/\\\n/ /g;
    my %seenMacro;
    while ($code =~ /^\s*#\s*define\s+(\w+)/mg) {
        push @{ $r{macros} }, $1 unless $seenMacro{$1}++;
    }
    $code =~ s/^\s*#.*$//mg;

    while ($code =~ /(?<![\w.])(?<!->)(?<!::)(?<!::\s)([A-Za-z_]\w*)/g) {
        $r{uses}{$1} = 1;
    }

    # Walk the top level: anonymous and named namespaces and extern "C" blocks are transparent.
    my @scopes;        # 'anon', 'ns', 'extern'
    my $stmt = '';
    my $len = length $code;
    my $i = 0;
    my $record = sub {
        my ($head, $body) = @_;
        my $local = grep { $_ eq 'anon' } @scopes;
        if ($head =~ /^\s*using\s+namespace\b/) {
            $r{usingNamespace} = 1;
            return;
        }
        my $isStatic = $head =~ /^\s*(?:template\s*<[^{;]*>\s*)?(?:inline\s+)?static\b/;
        my $isType = $head =~ /^\s*(?:template\s*<[^{;]*>\s*)?(?:typedef|using|class|struct|union|enum)\b/;
        topLevelWrapCheck($head, $body, $block, \%forwardTypes, \%forwardFunctions, \%bodies) if $testMode;
        for my $n (declaredNames($head, $body)) {
            if ($local || $isStatic) {
                $r{locals}{$n} = 1;
            } elsif ($testMode) {
                $r{globals}{$n} = 1;
            } elsif ($isType || $n =~ /\(/) {
                $r{locals}{$n} = 1;
            }
        }
    };
    my $matching = sub {     # index of the brace closing the one at $_[0]
        my ($at) = @_;
        my $d = 0;
        for (my $j = $at; $j < $len; $j++) {
            my $c = substr($code, $j, 1);
            $d++ if $c eq '{';
            if ($c eq '}') { $d--; return $j if $d == 0; }
        }
        return -1;
    };
    while ($i < $len) {
        my $c = substr($code, $i, 1);
        if ($c eq '{') {
            if ($stmt =~ /^\s*namespace\s*$/) { push @scopes, 'anon'; $stmt = ''; $i++; next; }
            if ($stmt =~ /^\s*(inline\s+)?namespace\s+[\w:]+\s*$/) {
                $block->('a named namespace (may reopen one of a header)');
                push @scopes, 'ns'; $stmt = ''; $i++; next;
            }
            if ($stmt =~ /^\s*extern\s*""\s*$/) {
                $block->('an extern "C" block');
                push @scopes, 'extern'; $stmt = ''; $i++; next;
            }
            my $close = $matching->($i);
            if ($close < 0) { $r{unparsed} = 1; last; }
            my $body = substr($code, $i + 1, $close - $i - 1);
            my $isTypeHead = $stmt =~ /^\s*(?:template\s*<[^{;]*>\s*)?(?:typedef\s+)?(?:(?:static|inline|constexpr)\s+)*(class|struct|union|enum)\b/;
            (my $flat = $stmt) =~ s/operator\s*[=!<>]=?//g;
            1 while $flat =~ s/\([^()]*\)/\x01/g;
            my $topParen = $flat =~ /\x01/;
            my $initializer = !$isTypeHead && ($flat =~ /(?<![=!<>])=(?!=)/
                                               || !$topParen && $stmt =~ /[\w>\]]\s*$/ && $stmt =~ /\S/);
            my $ctorInit = !$isTypeHead && $stmt =~ /\)\s*(?:const\s*|noexcept\s*|override\s*|final\s*)*:[^:]/
                           && $stmt =~ /[\w>]\s*$/;
            if ($isTypeHead) {
                $record->($stmt, $body);
                $stmt = '';
                $i = $close + 1;
                # A trailing declarator ("} name;") belongs to the same declaration.
                next;
            } elsif ($initializer || $ctorInit) {
                $stmt .= '{}';
                $i = $close + 1;
                next;
            } else {
                $record->($stmt, $body) if $stmt =~ /\S/;
                $stmt = '';
                $i = $close + 1;
                next;
            }
        } elsif ($c eq '}') {
            if (@scopes) { pop @scopes; } else { $r{unparsed} = 1; }
            $stmt = '';
        } elsif ($c eq ';') {
            $record->($stmt, undef) if $stmt =~ /\S/;
            $stmt = '';
        } elsif ($c eq ')' && $stmt =~ /^\s*[A-Z][A-Z0-9_]*\s*\(/) {
            # A macro invocation without a semicolon ends where its parentheses close.
            $stmt .= $c;
            my $open = ($stmt =~ tr/(//);
            my $closed = ($stmt =~ tr/)//);
            if ($open == $closed) {
                my $rest = substr($code, $i + 1);
                if ($rest !~ /^\s*[;{:]/ && $rest !~ /^\s*(const|noexcept|override)\b/) {
                    $record->($stmt, undef);
                    $stmt = '';
                }
            }
        } else {
            $stmt .= $c;
        }
        $i++;
    }
    $r{unparsed} = 1 if @scopes;
    delete $r{globals}{main};           # renamed per test
    if ($testMode) {
        for my $n (sort keys %{ $r{uses} }) {
            $block->("$n, which writes the function's name") if $functionNameMacros{$n};
        }
    }
    for my $n (sort keys %forwardTypes) {
        $block->("a declaration of $n, defined elsewhere") unless $r{locals}{$n} || $r{globals}{$n};
    }
    for my $n (sort keys %forwardFunctions) {
        $block->("a declaration of $n(), defined elsewhere") unless $bodies{$n};
    }

    # Constants named kSomething are renamed per file, unless a header uses the name.
    for my $n (keys %{ $r{locals} }) {
        if ($n =~ /^k[A-Z]\w*$/ && !$headerWords{$n}) {
            delete $r{locals}{$n};
            $r{renamed}{$n} = 1;
        }
    }
    delete $r{uses}{$_} for keys %{ $r{renamed} };
    return \%r;
}

my %scanCache;
for my $u (@units) {
    $u->{scan} = $scanCache{$u->{path}} //= scanFile("$root/$u->{path}");
}

# --- placing ----------------------------------------------------------------------------------

sub alone { my ($u) = @_; return $u->{scan}{optOut} || $u->{scan}{unparsed}; }

# True when a test is compiled inside a namespace of its own. Its definitions for that test only
# (extra.cmake) then come after the headers: none of them may be a name a header tests.
sub wrapped {
    my ($u) = @_;
    return 0 unless $testMode && $u->{test};
    return $u->{wrapped} if defined $u->{wrapped};
    my $ok = !$u->{scan}{wrapBlock} && !alone($u);
    for my $d (@{ $defines{$u->{name}} // [] }) {
        my ($n) = $d =~ /^(\w+)/;
        if ($n && $headerMacroWords{$n}) { $ok = 0; $u->{defineBlock} = $n; }
    }
    return $u->{wrapped} = $ok ? 1 : 0;
}

# True when a and b must not share a translation unit. A wrapped test comes before the other
# tests of its batch, and what it declares stays in its namespace: it meets nothing.
sub clash {
    my ($a, $b) = @_;
    my ($sa, $sb) = ($a->{scan}, $b->{scan});
    return 1 if $a->{path} eq $b->{path} && !(wrapped($a) && wrapped($b));
    return 0 if wrapped($a) || wrapped($b);
    return 1 if $sa->{usingNamespace} && $sb->{usingNamespace};
    for my $pair ([$sa, $sb], [$sb, $sa]) {
        my ($x, $y) = @$pair;
        for my $n (keys %{ $x->{locals} }, keys %{ $x->{globals} }) {
            return 1 if $y->{uses}{$n} || $y->{locals}{$n} || $y->{globals}{$n};
        }
    }
    return 0;
}

# True when a and b must not share an executable (test mode): the same name with external linkage.
sub clashGlobal {
    my ($a, $b) = @_;
    return 0 if wrapped($a) || wrapped($b);
    return 1 if $a->{test} && $b->{test} && $a->{path} eq $b->{path};
    for my $n (keys %{ $a->{scan}{globals} }) {
        return 1 if $b->{scan}{globals}{$n};
    }
    return 0;
}

sub fits {
    my ($u, $list, $cap) = @_;
    return 0 if @$list >= $cap;
    return 0 if @$list && (alone($u) || alone($list->[0]));
    for my $o (@$list) { return 0 if clash($u, $o); }
    return 1;
}

# Places units in order into batches of at most $cap; a unit goes to its natural batch (the
# evenly spread position of its index) or the nearest later one that fits; new batches are
# opened at the end when none does.
sub placeGroup {
    my ($list, $count, $cap) = @_;
    my @batches = map { [] } 1 .. $count;
    my $n = @$list;
    for my $k (0 .. $n - 1) {
        my $u = $list->[$k];
        my $natural = $count ? int($k * $count / $n) : 0;
        my $placed = 0;
        for my $step (0 .. $#batches) {
            my $b = ($natural + $step) % @batches;
            if (fits($u, $batches[$b], $cap)) { push @{ $batches[$b] }, $u; $placed = 1; last; }
        }
        push @batches, [$u] unless $placed;
    }
    return @batches;
}

my %byGroup;
my @groupOrder;
for my $u (@units) {
    push @groupOrder, $u->{group} unless $byGroup{$u->{group}};
    push @{ $byGroup{$u->{group}} }, $u;
}

if ($command eq 'dump') {
    for my $u (@units) {
        my $s = $u->{scan};
        print "$u->{name}: locals=", join(',', sort keys %{ $s->{locals} }),
              " globals=", join(',', sort keys %{ $s->{globals} }),
              " renamed=", join(',', sort keys %{ $s->{renamed} }),
              " macros=", join(',', @{ $s->{macros} }),
              ($s->{usingNamespace} ? ' using-namespace' : ''), ($s->{unparsed} ? ' UNPARSED' : ''),
              ($s->{optOut} ? ' opt-out' : ''),
              ($u->{test} ? (wrapped($u) ? ' wrapped'
                             : ' not-wrapped(' . ($s->{wrapBlock} // "the definition $u->{defineBlock}") . ')') : ''),
              "\n";
    }
    exit 0;
}

if ($command eq 'plan') {
    if ($testMode) {
        # Tests of one folder go into executables of at most $size tests; tests that define the
        # same external name go into different executables. Prints one line per executable:
        # exe <group> <index> <slots> <test>...
        for my $g (@groupOrder) {
            my @list = sort { $a->{name} cmp $b->{name} } @{ $byGroup{$g} };
            my $count = int((@list + $size - 1) / $size);
            my @exes = map { [] } 1 .. $count;
            for my $k (0 .. $#list) {
                my $u = $list[$k];
                if (alone($u)) { push @exes, [$u]; next; }
                my $natural = int($k * $count / @list);
                my $placed = 0;
                for my $step (0 .. $#exes) {
                    my $e = $exes[($natural + $step) % @exes];
                    next if @$e >= $size || (@$e && alone($e->[0]));
                    next if grep { clashGlobal($u, $_) } @$e;
                    push @$e, $u; $placed = 1; last;
                }
                push @exes, [$u] unless $placed;
            }
            my $index = 0;
            for my $e (grep { @$_ } @exes) {
                my @tus = placeGroup($e, 1, $size);
                my $alone = (@$e == 1 && alone($e->[0])) ? 1 : 0;
                print join("\t", 'exe', $g, $index++, scalar(@tus), $alone, map { $_->{name} } @$e), "\n";
            }
        }
    } else {
        # lib mode: prints "group <name> <batches>" and "alone <path>" for files kept apart.
        for my $g (@groupOrder) {
            my @list = sort { $a->{path} cmp $b->{path} } grep { !alone($_) } @{ $byGroup{$g} };
            next unless @list;
            my @b = placeGroup(\@list, int((@list + $size - 1) / $size), $size);
            my $count = scalar(grep { @$_ } @b);
            # The generator spreads the files anew over that many batches (in name order, one more
            # per batch); plan as many as it will need, so that files that clash always fit.
            my @byName = sort { $a->{name} cmp $b->{name} } @list;
            for (;;) {
                my $need = scalar(grep { @$_ } placeGroup(\@byName, $count, $size + 1));
                last if $need <= $count;
                $count = $need;
            }
            print join("\t", 'group', $g, $count), "\n";
        }
        print join("\t", 'alone', $_->{path}), "\n" for grep { alone($_) } @units;
    }
    exit 0;
}

die "rilo-unity: unknown command $command\n" unless $command eq 'generate';

# --- generating -------------------------------------------------------------------------------

my %slotsOf;
for my $s (@slots) { push @{ $slotsOf{$s->{group}} }, $s; }
my @spares = @{ $slotsOf{'*'} // [] };

my $overflow = 0;
for my $g (@groupOrder) {
    my @list = sort { ($a->{name}) cmp ($b->{name}) } @{ $byGroup{$g} };
    my @mine = @{ $slotsOf{$g} // [] };
    my @batches = placeGroup(\@list, scalar(@mine) || 1, $size + 1);
    for my $b (grep { @$_ } @batches) {
        my $slot = shift @mine;
        $slot = shift @spares unless $slot;
        unless ($slot) { $overflow = 1; last; }
        $slot->{units} = $b;
    }
    if ($testMode) {
        for my $x (0 .. $#list) {
            for my $y ($x + 1 .. $#list) {
                $overflow = 1 if clashGlobal($list[$x], $list[$y]);
            }
        }
    }
}
if ($overflow) {
    if ($cfg{stamp}) {
        open(my $st, '>', $cfg{stamp});
        print $st time, "\n";
        close $st;
    }
    die "rilo-unity: the unity batches of $cfg{out} no longer fit the files (a new file-local name "
      . "or test); they are planned again at the next build: run the build again.\n";
}

sub uniqueId {
    my ($text) = @_;
    my $h = 5381;
    $h = (($h * 33) ^ ord($_)) & 0xffffffff for split //, $text;
    return sprintf('%08x', $h);
}

sub cString { my ($s) = @_; $s =~ s/\\/\\\\/g; $s =~ s/"/\\"/g; return "\"$s\""; }

for my $slot (@slots) {
    my @list = @{ $slot->{units} };
    # Wrapped tests come first; a file with a file-scope "using namespace" comes last.
    @list = ((grep { wrapped($_) } @list),
             (grep { !wrapped($_) && !$_->{scan}{usingNamespace} } @list),
             (grep { !wrapped($_) && $_->{scan}{usingNamespace} } @list));
    my $text = "// Generated by cmake/rilo-unity.pl: a unity batch. Do not edit.\n";
    if ($testMode && @list) {
        $text .= "int riloRegisterTest(const char *name, int (*main)(int, char **));\n"
               . "int riloRegisterTest(const char *name, int (*main)());\n";
        # What the wrapped tests include, at file scope before them; inside their namespaces
        # the same lines then include nothing.
        my (%seen, @includes);
        for my $u (grep { wrapped($_) } @list) {
            push @includes, grep { !$seen{$_}++ } @{ $u->{scan}{includes} };
        }
        $text .= "\n" . join('', map { "#include $_\n" } @includes) if @includes;
    }
    for my $u (@list) {
        my $id = uniqueId($u->{name});
        my $s = $u->{scan};
        my $wrap = wrapped($u);
        $text .= "\n// $u->{path}\n";
        my @undef;
        for my $n ($wrap ? () : sort keys %{ $s->{renamed} }) {
            $text .= "#define $n ${n}_unity_$id\n";
            push @undef, $n;
        }
        if ($u->{test}) {
            for my $d (@{ $defines{$u->{name}} // [] }) {
                my ($name, $value) = $d =~ /^(\w+)(?:=(.*))?$/s or next;
                $text .= "#define $name " . (defined $value ? $value : '1') . "\n";
                push @undef, $name;
            }
            $text .= "#define main rilo_test_main_$id\n";
            push @undef, 'main';
        }
        if ($wrap && @{ $s->{resources} // [] }) {
            # Q_INIT_RESOURCE and Q_CLEANUP_RESOURCE declare the resource's function inside the
            # function that uses them, which inside the namespace would be another function:
            # they call the one declared here instead.
            for my $r (@{ $s->{resources} }) {
                $text .= "int QT_MANGLE_NAMESPACE(qInitResources_$r)();\n"
                       . "int QT_MANGLE_NAMESPACE(qCleanupResources_$r)();\n";
            }
            my @m = qw(Q_INIT_RESOURCE Q_CLEANUP_RESOURCE);
            $text .= join('', map { "#pragma push_macro(\"$_\")\n#undef $_\n" } @m)
                   . "#define Q_INIT_RESOURCE(name) do { ::QT_MANGLE_NAMESPACE(qInitResources_ ## name)(); } while (false)\n"
                   . "#define Q_CLEANUP_RESOURCE(name) do { ::QT_MANGLE_NAMESPACE(qCleanupResources_ ## name)(); } while (false)\n"
                   . "namespace { namespace rilo_unity_$id {\n#include \"$u->{path}\"\n} }\n"
                   . join('', map { "#pragma pop_macro(\"$_\")\n" } @m);
        } elsif ($wrap) {
            $text .= "namespace { namespace rilo_unity_$id {\n#include \"$u->{path}\"\n} }\n";
        } else {
            $text .= "#include \"$u->{path}\"\n";
        }
        $text .= "#undef $_\n" for @undef, @{ $s->{macros} };
        if ($u->{test}) {
            $text .= "static const int rilo_test_registered_$id = riloRegisterTest(" . cString($u->{name})
                   . ", &" . ($wrap ? "rilo_unity_$id\::" : '') . "rilo_test_main_$id);\n";
        }
    }
    my $path = "$cfg{out}/$slot->{file}";
    my $old = '';
    if (open(my $in, '<', $path)) { local $/; $old = <$in>; close $in; }
    next if $old eq $text;
    open(my $outFh, '>', "$path.tmp") or die "rilo-unity: cannot write $path: $!\n";
    print $outFh $text;
    close $outFh;
    rename("$path.tmp", $path) or die "rilo-unity: cannot write $path: $!\n";
}
