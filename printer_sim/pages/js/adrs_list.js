// Address book list: filled from the device after a short delay. Every value
// is put into the page as text, never as markup.
var gLoadTimer = null;
var gLoadSerial = 0;
var kLoadingText = '로드 중...';
var kListUrl = '/web/entry/ko/address/adrsListLoadEntry.cgi';

function adrsInit() {
  if (gPageConf.notice) {
    alert(gPageConf.notice);
  }
  startLoad();
}

function setStatus(text) {
  document.getElementById('loadStatus').textContent = text;
}

function listBody() {
  return document.getElementById('ReportListArea_TableBody');
}

function clearRows() {
  var body = listBody();
  while (body.firstChild) {
    body.removeChild(body.firstChild);
  }
  document.getElementById('checkAll').checked = false;
}

function startLoad() {
  gLoadSerial++;
  if (gLoadTimer) {
    clearTimeout(gLoadTimer);
  }
  setStatus(kLoadingText);
  clearRows();
  var serial = gLoadSerial;
  gLoadTimer = setTimeout(function () { fetchEntries(serial); }, gPageConf.fillDelayMs);
}

function reloadList() {
  startLoad();
}

function fetchEntries(serial) {
  var xhr = new XMLHttpRequest();
  xhr.open('GET', kListUrl + '?dummy=' + new Date().getTime(), true);
  xhr.onreadystatechange = function () {
    if (xhr.readyState !== 4 || serial !== gLoadSerial) {
      return;
    }
    if (xhr.status === 200) {
      var data = null;
      try {
        data = JSON.parse(xhr.responseText);
      } catch (e) {
        data = null;
      }
      if (data) {
        fillRows(data.entries);
        setStatus(data.statusText);
        return;
      }
    }
    if (xhr.status === 403) {
      setStatus('세션이 만료되었습니다. 다시 로그인하십시오.');
      return;
    }
    // The device is busy: ask again a little later.
    gLoadTimer = setTimeout(function () { fetchEntries(serial); }, 1000);
  };
  xhr.send(null);
}

function textCell(text, className) {
  var td = document.createElement('td');
  if (className) {
    td.className = className;
  }
  td.textContent = text;
  return td;
}

// How a name is shown: some models write its spaces as no-break spaces.
function shownName(name) {
  return gPageConf.nbspNames ? name.replace(/ /g, '\u00a0') : name;
}

// The name cell: the name alone, or, on models that draw it so, a small
// table holding an icon and the name.
function nameCell(name) {
  if (!gPageConf.nestedNameTable) {
    return textCell(shownName(name), 'nameCell');
  }
  var td = document.createElement('td');
  td.className = 'nameCell';
  var table = document.createElement('table');
  table.className = 'nameBox';
  var tr = table.insertRow(-1);
  var iconCell = tr.insertCell(-1);
  var icon = document.createElement('img');
  icon.src = '/web/common/images/icon.gif';
  icon.width = 12;
  icon.height = 12;
  icon.alt = '';
  iconCell.appendChild(icon);
  tr.insertCell(-1).appendChild(document.createTextNode(shownName(name)));
  td.appendChild(table);
  return td;
}

function entryRow(e, i, boxName) {
  var tr = document.createElement('tr');
  tr.className = (i % 2 === 0) ? 'rowEven' : 'rowOdd';
  var tick = document.createElement('td');
  tick.className = 'checkColumn';
  var box = document.createElement('input');
  box.type = 'checkbox';
  box.name = boxName;
  box.value = String(e.id);
  tick.appendChild(box);
  tr.appendChild(tick);
  tr.appendChild(textCell(e.number, 'numberCell'));
  tr.appendChild(nameCell(e.name));
  var kind = document.createElement('td');
  var icon = document.createElement('img');
  icon.src = '/web/common/images/icon.gif';
  icon.width = 12;
  icon.height = 12;
  icon.alt = '';
  kind.appendChild(icon);
  kind.appendChild(document.createTextNode('\u00a0폴더'));
  tr.appendChild(kind);
  tr.appendChild(textCell(e.protocol, 'protocolCell'));
  return tr;
}

function fillRows(entries) {
  var body = listBody();
  if (gPageConf.hiddenRows) {
    // The row the device clones for new entries; never shown.
    var template = entryRow({id: '', number: '', name: '', protocol: ''}, 0, 'templateIndexIn');
    template.style.display = 'none';
    body.appendChild(template);
  }
  for (var i = 0; i < entries.length; i++) {
    body.appendChild(entryRow(entries[i], i, 'entryIndexIn'));
  }
  if (gPageConf.hiddenRows) {
    // A collapsed group repeating every entry ("recently used").
    var head = document.createElement('tr');
    head.appendChild(textCell('최근 사용한 수신처 (접힘)', 'groupHead'));
    head.firstChild.colSpan = 5;
    body.appendChild(head);
    for (var j = 0; j < entries.length; j++) {
      var copy = entryRow(entries[j], j, 'recentIndexIn');
      copy.style.display = 'none';
      body.appendChild(copy);
    }
  }
  if (gPageConf.redrawOnPointer) {
    redrawOnFirstPointer(body);
  }
}

// Some models draw the list anew the first time the pointer comes over it
// (to add their hover effects); the rows come back in another order.
var gRedrawn = false;
function redrawOnFirstPointer(body) {
  var redraw = function () {
    body.removeEventListener('pointerover', redraw, true);
    if (gRedrawn) {
      return;
    }
    gRedrawn = true;
    var html = [];
    for (var i = 0; i < body.rows.length; i++) {
      html.push(body.rows[i].outerHTML);
    }
    html.unshift(html.pop());
    body.innerHTML = html.join('');
  };
  body.addEventListener('pointerover', redraw, true);
}

function tickedIds() {
  var boxes = listBody().getElementsByTagName('input');
  var ids = [];
  for (var i = 0; i < boxes.length; i++) {
    if (boxes[i].name === 'entryIndexIn' && boxes[i].checked) {
      ids.push(boxes[i].value);
    }
  }
  return ids;
}

function toggleAll(box) {
  var boxes = listBody().getElementsByTagName('input');
  for (var i = 0; i < boxes.length; i++) {
    boxes[i].checked = box.checked;
  }
}

function doModify() {
  var ids = tickedIds();
  if (ids.length === 0) {
    alert('변경할 항목을 선택하십시오.');
    return;
  }
  if (ids.length > 1) {
    alert('항목을 하나만 선택하십시오.');
    return;
  }
  location.href = '/web/entry/ko/address/adrsGetUser.cgi?entryIndexIn=' + encodeURIComponent(ids[0]);
}

function doDelete() {
  var ids = tickedIds();
  if (ids.length === 0) {
    alert('삭제할 항목을 선택하십시오.');
    return;
  }
  if (gPageConf.locked) {
    // The operation panel holds the address book; the device drops the request.
    return;
  }
  if (!confirm('선택한 수신처를 삭제하시겠습니까?')) {
    return;
  }
  var query = [];
  for (var i = 0; i < ids.length; i++) {
    query.push('entryIndexIn=' + encodeURIComponent(ids[i]));
  }
  location.href = '/web/entry/ko/address/adrsDeleteConfirm.cgi?' + query.join('&');
}

function goTop() {
  location.href = '/web/guest/ko/websys/webArch/topPage.cgi';
}
